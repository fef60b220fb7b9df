// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/filter_sums.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "board/engine/processor_clones.h"

namespace varnholt::board {

namespace {

// Consecutive outputs side by side in one register: four in an SSE
// register, eight in an AVX one, sixteen in an AVX-512 one.
using FourLanes = float __attribute__((vector_size(4 * sizeof(float))));
using EightLanes = float __attribute__((vector_size(8 * sizeof(float))));
using SixteenLanes = float __attribute__((vector_size(16 * sizeof(float))));
// The bits of as many floats.
using FourBits = std::uint32_t __attribute__((vector_size(4 * sizeof(float))));
using EightBits = std::uint32_t __attribute__((vector_size(8 * sizeof(float))));
using SixteenBits = std::uint32_t __attribute__((vector_size(16 * sizeof(float))));
template <typename Lanes>
using BitsOf = std::conditional_t<sizeof(Lanes) == sizeof(FourBits), FourBits,
                                  std::conditional_t<sizeof(Lanes) == sizeof(EightBits), EightBits, SixteenBits>>;

// Registers of sums for a whole stretch: each register's next add waits for
// its last one, so the more of them the less waiting (sixteen measured
// faster than eight with each width, though AVX2 has to keep some of them
// in memory).
constexpr int SumRegisters = 16;

// The sums of `Group` outputs at a time (a stretch of 64, or of 32 when no
// more are asked for), in registers of Lanes; OneRegister: Lanes fit one
// register of the processor built for.
//
// The taps are taken by phase, n = phase + L·m (L lanes a register): for a
// phase, the samples the outputs' register v needs at tap m start at
// phase + L·(v + m), so one load of the L samples from phase + L·j serves
// every register v, with m = j - v; the tap's weight is taken from memory as
// it goes. Eight lanes load 23 registers of samples per phase for a stretch
// of 64 outputs (184 in all) where summing tap after tap loaded one per
// register and tap (1024), half of them across two cache lines, and the
// loads held the adders back.
//
// The phases are shared out over SumRegisters / (registers of a stretch)
// sets of sums, added at the end. A shorter group keeps the sets, with
// fewer registers busy, so that an output's sum does not depend on the
// stretches the sound came in. Each output's sum runs set after set and
// phase after phase, so it differs from the sum tap after tap, and between
// register widths, only in rounding.
template <typename Lanes, bool OneRegister, int Group>
// Always inlined, so that it is built for each processor's version.
__attribute__((always_inline)) inline float GroupSums(const float* taps, const float* samples, float* out, int count) {
  // The sizes' bits, lane by lane: a float's size is its bits less the sign,
  // and they order as the sizes do.
  using Bits = BitsOf<Lanes>;
  constexpr std::uint32_t SizeBits = 0x7fffffff;
  constexpr int LaneCount = sizeof(Lanes) / sizeof(float);
  constexpr int Vectors = Group / LaneCount;
  constexpr int Sets = SumRegisters * LaneCount / FilterStretch;
  constexpr int TapsPerPhase = FilterTaps / LaneCount;
  constexpr int Loads = TapsPerPhase + Vectors - 1;  // sample registers per phase
  static_assert(FilterStretch % Group == 0 && Group % LaneCount == 0 && FilterTaps % LaneCount == 0);
  static_assert(Sets >= 1 && LaneCount % Sets == 0);
  Bits largest{};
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
          if constexpr (OneRegister) asm("" : "+v"(x));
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
    // Over every lane, those past `count` too: at least the largest.
    for (int v = 0; v < Vectors; ++v) {
      const Bits size = (Bits)sums[0][v] & SizeBits;  // the same bits, as integers
      largest = largest < size ? size : largest;
    }
    float group[Group];
    std::memcpy(group, sums[0], sizeof group);
    std::copy(group, group + std::min(Group, count - first), out + first);
  }
  std::uint32_t most = 0;
  for (std::size_t lane = 0; lane < sizeof(Bits) / sizeof(std::uint32_t); ++lane) most = std::max(most, largest[lane]);
  return std::bit_cast<float>(most);
}

template <typename Lanes, bool OneRegister>
__attribute__((always_inline)) inline float Stretch(const float* taps, const float* samples, float* out, int count) {
  if (count > FilterStretch / 2) return GroupSums<Lanes, OneRegister, FilterStretch>(taps, samples, out, count);
  return GroupSums<Lanes, OneRegister, FilterStretch / 2>(taps, samples, out, count);
}

// One version for each processor of processor_clones.h, the widest
// registers it has. Loads and stores are written out: a function taking or
// returning Lanes would change the calling convention between the versions.
#if VARNHOLT_PROCESSOR_VERSIONS
VARNHOLT_FOR_ANY_PROCESSOR float Sums(const float* taps, const float* samples, float* out, int count) {
  return Stretch<FourLanes, true>(taps, samples, out, count);
}
VARNHOLT_FOR_AVX2 float Sums(const float* taps, const float* samples, float* out, int count) {
  return Stretch<EightLanes, true>(taps, samples, out, count);
}
VARNHOLT_FOR_AVX512 float Sums(const float* taps, const float* samples, float* out, int count) {
  return Stretch<SixteenLanes, true>(taps, samples, out, count);
}
#else
float Sums(const float* taps, const float* samples, float* out, int count) {
  return Stretch<FourLanes, false>(taps, samples, out, count);
}
#endif

}  // namespace

float FilterSums(const float* taps, const float* samples, float* out, int count) {
  return Sums(taps, samples, out, count);
}

}  // namespace varnholt::board
