// SPDX-License-Identifier: GPL-3.0-or-later
// The DSP program path as VH_Initialize is given it and as the server loads it.
#pragma once

#include <string>

namespace varnholt::board::client {

// The path given to VH_Initialize (a length byte, then that many
// Windows-1252 bytes) as the absolute UTF-8 path the server loads.
std::string ProgramPathFromLengthPrefixed(const unsigned char* lengthPrefixedPath);

}  // namespace varnholt::board::client
