// SPDX-License-Identifier: GPL-3.0-or-later
// A wording written once for the command line's lines ("varnholt: no board
// is running …") begins a sentence in the windows: its first letter in
// upper case (ASCII; anything else as it is).
#pragma once

#include <string>
#include <string_view>

namespace varnholt {

std::string SentenceStart(std::string_view text);

}  // namespace varnholt
