// SPDX-License-Identifier: GPL-3.0-or-later
// The band gain filter's inner loop: the weighted sums of its last 128 input
// samples for a stretch of consecutive outputs. Built three times, for the
// baseline x86-64, for processors with AVX2 and FMA, and for those with
// AVX-512 (processor_clones.h).
#pragma once

#include <bit>
#include <cstdint>

namespace varnholt::board {

// Taps of the filter (5.3 ms at 24 kHz).
inline constexpr int FilterTaps = 128;

// Outputs one call forms at most.
inline constexpr int FilterStretch = 64;

// out[i] = Σ taps[n]·samples[i + n] over n < FilterTaps, for i < count
// (count ≤ FilterStretch). `samples` must hold FilterTaps - 1 + FilterStretch
// floats, those past the stretch's last sum included (they are read, and
// weigh nothing in the outputs asked for). Returns at least the largest size
// among the outputs (a NaN when one is NaN), found as they are formed, so
// that a check of their peak needs no second pass over them.
float FilterSums(const float* taps, const float* samples, float* out, int count);

// The larger of two sizes as FilterSums returns them (a NaN above every
// number): compared as their bits, which order as the sizes do.
inline float LargerSize(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) < std::bit_cast<std::uint32_t>(b) ? b : a;
}

}  // namespace varnholt::board
