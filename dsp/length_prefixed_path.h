// SPDX-License-Identifier: GPL-3.0-or-later
// The program file's path as VH_Initialize takes it.
#pragma once

#include <string_view>
#include <vector>

namespace varnholt {

// The length-prefixed 8-bit text handed to VH_Initialize: the first 255
// characters of the UTF-8 path, converted to Windows-1252, cut to 255 bytes,
// after one length byte. No terminator.
std::vector<unsigned char> LengthPrefixedPath(std::string_view utf8Path);

}  // namespace varnholt
