// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/filter_sums.h"

#include <algorithm>
#include <cstring>

#include "board/engine/processor_clones.h"

namespace varnholt::board {

namespace {

// Eight consecutive outputs side by side: one AVX register, or two SSE ones.
using Lanes = float __attribute__((vector_size(8 * sizeof(float))));
constexpr int LaneCount = 8;
// Outputs summed at once, Vectors registers of them: each register's next
// add waits for its last one, so the more registers the less waiting (eight
// keep the processor's adders busy); four for a short stretch.
template <int Vectors>
// Always inlined, so that it is built for each of FilterSums's processors.
__attribute__((always_inline)) inline void Sums(const float* taps, const float* samples, float* out, int count) {
  constexpr int Group = Vectors * LaneCount;
  static_assert(FilterStretch % Group == 0);
  for (int first = 0; first < count; first += Group) {
    Lanes sums[Vectors]{};
    for (int n = 0; n < FilterTaps; ++n) {
      const float tap = taps[n];
      for (int v = 0; v < Vectors; ++v) {
        Lanes x;
        std::memcpy(&x, samples + first + v * LaneCount + n, sizeof x);
        sums[v] += tap * x;
      }
    }
    float group[Group];
    std::memcpy(group, sums, sizeof group);
    std::copy(group, group + std::min(Group, count - first), out + first);
  }
}

}  // namespace

// Loads and stores are written out here: a function taking or returning Lanes
// would change the calling convention between the two builds.
VARNHOLT_PROCESSOR_CLONES void FilterSums(const float* taps, const float* samples, float* out, int count) {
  if (count > FilterStretch / 2) {
    Sums<FilterStretch / LaneCount>(taps, samples, out, count);
  } else {
    Sums<FilterStretch / LaneCount / 2>(taps, samples, out, count);
  }
}

}  // namespace varnholt::board
