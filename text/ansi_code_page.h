// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion between the program's UTF-8 text and the 8-bit ANSI code page
// (Windows-1252) used at the edges: configuration files, the DSP program path,
// the library's version text.
#pragma once

#include <string>
#include <string_view>

namespace varnholt {

// Characters Windows-1252 cannot hold become "?"; invalid UTF-8 bytes too.
std::string Utf8ToAnsi(std::string_view utf8);
// Every byte maps to one character; the five unassigned bytes map to the
// C1 controls of the same code.
std::string AnsiToUtf8(std::string_view ansi);

}  // namespace varnholt
