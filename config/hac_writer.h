// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a Configuration as the lines of a configuration file.
#pragma once

#include <ostream>

#include "config/hac_layout.h"

namespace varnholt {

// Writes the 195 texts as they are, in Windows-1252, each ended by CR LF.
void WriteConfiguration(std::ostream& out, const Configuration& configuration);

}  // namespace varnholt
