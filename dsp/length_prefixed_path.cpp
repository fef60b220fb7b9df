// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/length_prefixed_path.h"

#include <algorithm>
#include <string>

#include "text/ansi_code_page.h"

namespace varnholt {
namespace {

constexpr std::size_t PathLimit = 255;

// The bytes of the first `limit` code points of a UTF-8 text (a stray
// continuation byte at the start counts as a code point of its own).
std::string_view FirstCodePoints(std::string_view utf8, std::size_t limit) {
  const auto isContinuation = [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; };
  std::size_t codePoints = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (i > 0 && isContinuation(utf8[i])) continue;
    if (codePoints == limit) return utf8.substr(0, i);
    ++codePoints;
  }
  return utf8;
}

}  // namespace

std::vector<unsigned char> LengthPrefixedPath(std::string_view utf8Path) {
  std::string ansi = Utf8ToAnsi(FirstCodePoints(utf8Path, PathLimit));
  ansi.resize(std::min(ansi.size(), PathLimit));
  std::vector<unsigned char> prefixed;
  prefixed.reserve(ansi.size() + 1);
  prefixed.push_back(static_cast<unsigned char>(ansi.size()));
  prefixed.insert(prefixed.end(), ansi.begin(), ansi.end());
  return prefixed;
}

}  // namespace varnholt
