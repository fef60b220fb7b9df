// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/filter_sums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace varnholt::board {
namespace {

// Every output is its own weighted sum of the samples, to float rounding,
// for a stretch of any length the filter is asked for (the taps are taken
// in an order of their own, by register and phase); outputs past the
// stretch are not written; and an output is the same however long the
// stretch it was asked in, so the sound does not depend on the stretches it
// arrives in. What it returns is at least the largest output's size, and a
// NaN when an output is one.
TEST(FilterSums, EachOutputIsItsWeightedSumForAnyStretch) {
  std::mt19937 random(7);
  std::normal_distribution<float> normal;
  std::array<float, FilterTaps> taps{};
  std::array<float, FilterTaps - 1 + FilterStretch> samples{};
  for (auto& t : taps) t = normal(random);
  for (auto& s : samples) s = normal(random);
  std::array<float, FilterStretch> whole{};
  FilterSums(taps.data(), samples.data(), whole.data(), FilterStretch);
  for (const int count : {1, 7, 8, 9, 16, 31, 32, 33, 48, 63, 64}) {
    constexpr float Untouched = 12345.0f;
    std::array<float, FilterStretch> out;
    out.fill(Untouched);
    const float largest = FilterSums(taps.data(), samples.data(), out.data(), count);
    float most = 0.0f;
    for (int i = 0; i < count; ++i) most = std::max(most, std::abs(out[i]));
    ASSERT_GE(largest, most) << count << " outputs";
    for (int i = 0; i < FilterStretch; ++i) {
      if (i >= count) {
        ASSERT_EQ(out[i], Untouched) << count << " outputs, output " << i;
        continue;
      }
      double sum = 0.0, size = 0.0;
      for (int n = 0; n < FilterTaps; ++n) {
        sum += double(taps[n]) * samples[i + n];
        size += std::abs(double(taps[n]) * samples[i + n]);
      }
      ASSERT_NEAR(out[i], sum, 1e-6 * size) << count << " outputs, output " << i;
      ASSERT_EQ(out[i], whole[i]) << count << " outputs, output " << i;
    }
  }
  samples[FilterTaps] = std::nanf("");
  EXPECT_TRUE(std::isnan(FilterSums(taps.data(), samples.data(), whole.data(), FilterStretch)));
}

}  // namespace
}  // namespace varnholt::board
