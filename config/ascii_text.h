// SPDX-License-Identifier: GPL-3.0-or-later
// ASCII text is the same in the file's code page and in UTF-8, so it crosses
// the file's edge without a conversion.
#pragma once

#include <algorithm>
#include <string_view>

namespace varnholt {

inline bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace varnholt
