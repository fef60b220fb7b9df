// SPDX-License-Identifier: GPL-3.0-or-later
// Integer quotient rounded to the nearest integer, a half going to the even
// neighbour: the rounding of reply word counts and report block lengths.
#pragma once

#include <cstdint>

namespace varnholt {

constexpr std::int64_t RoundedQuotient(std::int64_t dividend, std::int64_t divisor) {
  std::int64_t quotient = dividend / divisor;
  std::int64_t remainder = dividend % divisor;
  if (remainder < 0) {  // floor division, so 0 <= remainder < divisor
    --quotient;
    remainder += divisor;
  }
  if (2 * remainder > divisor || (2 * remainder == divisor && quotient % 2 != 0)) ++quotient;
  return quotient;
}

}  // namespace varnholt
