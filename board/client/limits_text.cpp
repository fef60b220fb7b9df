// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/client/limits_text.h"

#include <algorithm>
#include <sstream>

namespace varnholt::board::client {

std::string EarLimitsText(const OutputLimits& limits, Ear ear) {
  const auto& bands = limits.bandDbSpl[EarIndex(ear)];
  std::ostringstream text;
  text << "ceiling " << limits.ceilingDbSpl[EarIndex(ear)] << " dB SPL; ";
  if (std::all_of(bands.begin(), bands.end(), [](double limit) { return limit == NoBandLimit; })) {
    text << "no band limits";
    return text.str();
  }
  text << "bands";
  for (const double limit : bands) {
    text << ' ';
    if (limit == NoBandLimit) {
      text << '-';
    } else {
      text << limit;
    }
  }
  text << " dB SPL";
  return text.str();
}

}  // namespace varnholt::board::client
