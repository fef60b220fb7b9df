// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/sentence_start.h"

namespace varnholt {

// Shifts a leading a to z by 'A' - 'a', which is -32: "no" becomes "No". Empty text stays empty.
std::string SentenceStart(std::string_view text) {
  std::string sentence(text);
  if (!sentence.empty() && sentence.front() >= 'a' && sentence.front() <= 'z') sentence.front() += 'A' - 'a';
  return sentence;
}

}  // namespace varnholt
