// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a configuration file's lines (config/hac_line_reader.h) into a
// Configuration.
#pragma once

#include <istream>

#include "config/hac_layout.h"

namespace varnholt {

// Reads 195 lines: at most 20 characters of each are kept, LF or CR LF ends a
// line, a lone CR is dropped, Ctrl-Z ends the file, both ends are trimmed of
// characters of code 32 or less; lines past the end of the input are empty.
// Only the first HacReadLimit bytes are read, so neither memory use nor time
// grows with the input.
Configuration ReadConfiguration(std::istream& in);

}  // namespace varnholt
