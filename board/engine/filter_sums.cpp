// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/filter_sums.h"

#include <cstring>

#include "board/engine/processor_clones.h"

namespace varnholt::board {

namespace {

// Eight partial sums side by side: one AVX register, or two SSE ones.
using Lanes = float __attribute__((vector_size(8 * sizeof(float))));
constexpr int LaneCount = 8;
// Four such registers summed into in turn, so that each add waits on the
// one four steps before it rather than on the last.
constexpr int Chains = 4;
constexpr int Step = Chains * LaneCount;
static_assert(FilterTaps % Step == 0);

}  // namespace

// Loads and the final sum are written out in each function: a function
// taking or returning Lanes would change the calling convention between the
// two builds.
VARNHOLT_PROCESSOR_CLONES float FilterSum(const float* taps, const float* samples) {
  Lanes sums[Chains]{};
  for (int n = 0; n < FilterTaps; n += Step) {
    for (int c = 0; c < Chains; ++c) {
      Lanes t, x;
      std::memcpy(&t, taps + n + c * LaneCount, sizeof t);
      std::memcpy(&x, samples + n + c * LaneCount, sizeof x);
      sums[c] += t * x;
    }
  }
  const Lanes all = (sums[0] + sums[1]) + (sums[2] + sums[3]);
  float total = 0.0f;
  for (int lane = 0; lane < LaneCount; ++lane) total += all[lane];
  return total;
}

VARNHOLT_PROCESSOR_CLONES void FilterSumPair(const float* tapsA, const float* tapsB, const float* samples, float& sumA,
                                           float& sumB) {
  Lanes a[Chains]{}, b[Chains]{};
  for (int n = 0; n < FilterTaps; n += Step) {
    for (int c = 0; c < Chains; ++c) {
      Lanes ta, tb, x;
      std::memcpy(&ta, tapsA + n + c * LaneCount, sizeof ta);
      std::memcpy(&tb, tapsB + n + c * LaneCount, sizeof tb);
      std::memcpy(&x, samples + n + c * LaneCount, sizeof x);
      a[c] += ta * x;
      b[c] += tb * x;
    }
  }
  const Lanes allA = (a[0] + a[1]) + (a[2] + a[3]);
  const Lanes allB = (b[0] + b[1]) + (b[2] + b[3]);
  float totalA = 0.0f, totalB = 0.0f;  // summed here: sumA and sumB might be one float
  for (int lane = 0; lane < LaneCount; ++lane) {
    totalA += allA[lane];
    totalB += allB[lane];
  }
  sumA = totalA;
  sumB = totalB;
}

}  // namespace varnholt::board
