// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/control_escapes.h"

namespace varnholt {

// Builds the result in one pass, byte by byte; doubling the backslash keeps a real newline
// distinct from a backslash and "n" already in the text.
std::string EscapeControls(std::string_view text) {
  constexpr char Hex[] = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      case '\t': escaped += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          escaped += "\\x";
          // Byte 0x1b gives "1", then "b".
          escaped += Hex[byte >> 4];
          escaped += Hex[byte & 0xf];
        } else {
          escaped += c;
        }
    }
  }
  return escaped;
}

}  // namespace varnholt
