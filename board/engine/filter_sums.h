// SPDX-License-Identifier: GPL-3.0-or-later
// The band gain filter's inner loop: the weighted sums of its last 128 input
// samples for a stretch of consecutive outputs. Built three times, for the
// baseline x86-64, for processors with AVX2 and FMA, and for those with
// AVX-512 (processor_clones.h).
#pragma once

namespace varnholt::board {

// Taps of the filter (5.3 ms at 24 kHz).
inline constexpr int FilterTaps = 128;

// Outputs one call forms at most.
inline constexpr int FilterStretch = 64;

// out[i] = Σ taps[n]·samples[i + n] over n < FilterTaps, for i < count
// (count ≤ FilterStretch). `samples` must hold FilterTaps - 1 + FilterStretch
// floats, those past the stretch's last sum included (they are read, and
// weigh nothing in the outputs asked for).
void FilterSums(const float* taps, const float* samples, float* out, int count);

}  // namespace varnholt::board
