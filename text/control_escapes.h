// SPDX-License-Identifier: GPL-3.0-or-later
// A text (a path, a message naming one) made safe to print as one line:
// control characters (a newline in a file name, an escape sequence) would
// otherwise forge lines or drive the terminal.
#pragma once

#include <string>
#include <string_view>

namespace varnholt {

// Backslash, newline, carriage return and tab as \\, \n, \r and \t; every
// other byte below 0x20 and 0x7f as \xHH. Other bytes stay as they are.
std::string EscapeControls(std::string_view text);

}  // namespace varnholt
