// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/filter_sums.h"

#include <algorithm>
#include <cstring>

#include "board/engine/processor_clones.h"

namespace varnholt::board {

namespace {

// Consecutive outputs side by side in one register: eight in an AVX
// register (or two SSE ones), sixteen in an AVX-512 one.
using EightLanes = float __attribute__((vector_size(8 * sizeof(float))));
using SixteenLanes = float __attribute__((vector_size(16 * sizeof(float))));

// Registers of sums for a whole stretch: each register's next add waits for
// its last one, so eight of them keep the processor's adders busy.
constexpr int SumRegisters = 8;

//
// OneRegister: Lanes fit one register of the processor built for.
template <typename Lanes, bool OneRegister, int Group>
// Always inlined, so that it is built for each processor's version.
__attribute__((always_inline)) inline void GroupSums(const float* taps, const float* samples, float* out, int count) {
  constexpr int LaneCount = sizeof(Lanes) / sizeof(float);
  constexpr int Vectors = Group / LaneCount;
  constexpr int Sets = SumRegisters * LaneCount / FilterStretch;
  constexpr int TapsPerPhase = FilterTaps / LaneCount;
  constexpr int Loads = TapsPerPhase + Vectors - 1;  // sample registers per phase
  static_assert(FilterStretch % Group == 0 && Group % LaneCount == 0 && FilterTaps % LaneCount == 0);
  static_assert(Sets >= 1 && LaneCount % Sets == 0);
  for (int first = 0; first < count; first += Group) {
    Lanes sums[Sets][Vectors]{};
    for (int phase = 0; phase < LaneCount; phase += Sets) {
#pragma GCC unroll 64
      for (int s = 0; s < Sets; ++s) {
#pragma GCC unroll 64
        for (int j = 0; j < Loads; ++j) {
          Lanes x;
          std::memcpy(&x, samples + first + phase + s + LaneCount * j, sizeof x);
          // Held in a register: left to itself, the compiler loads the
          // samples again for each register of sums, as an operand of the
          // multiply-add, and keeps the taps in registers instead.
          if constexpr (OneRegister) asm("" : "+x"(x));
#pragma GCC unroll 64
          for (int v = 0; v < Vectors; ++v) {
            const int m = j - v;  // the tap, within its phase
            if (m >= 0 && m < TapsPerPhase) sums[s][v] += taps[phase + s + LaneCount * m] * x;
          }
        }
      }
    }
    for (int s = 1; s < Sets; ++s) {
      for (int v = 0; v < Vectors; ++v) sums[0][v] += sums[s][v];
    }
    float group[Group];
    std::memcpy(group, sums[0], sizeof group);
    std::copy(group, group + std::min(Group, count - first), out + first);
  }
}

template <typename Lanes, bool OneRegister>
__attribute__((always_inline)) inline void Stretch(const float* taps, const float* samples, float* out, int count) {
  if (count > FilterStretch / 2) {
    GroupSums<Lanes, OneRegister, FilterStretch>(taps, samples, out, count);
  } else {
    GroupSums<Lanes, OneRegister, FilterStretch / 2>(taps, samples, out, count);
  }
}

// Loads and stores are written out here: a function taking or returning Lanes
// would change the calling convention between the versions.
#if VARNHOLT_PROCESSOR_VERSIONS
VARNHOLT_FOR_ANY_PROCESSOR void Sums(const float* taps, const float* samples, float* out, int count) {
  Stretch<EightLanes, false>(taps, samples, out, count);  // two SSE registers
}
VARNHOLT_FOR_AVX2 void Sums(const float* taps, const float* samples, float* out, int count) {
  Stretch<EightLanes, true>(taps, samples, out, count);
}
// Twice the lanes in as many registers: the adders take twice the work.
VARNHOLT_FOR_AVX512 void Sums(const float* taps, const float* samples, float* out, int count) {
  Stretch<SixteenLanes, true>(taps, samples, out, count);
}
#else
void Sums(const float* taps, const float* samples, float* out, int count) {
  Stretch<EightLanes, false>(taps, samples, out, count);
}
#endif

}  // namespace

void FilterSums(const float* taps, const float* samples, float* out, int count) {
  Sums(taps, samples, out, count);
}

}  // namespace varnholt::board
