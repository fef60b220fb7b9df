// SPDX-License-Identifier: GPL-3.0-or-later
// The band gain filter's inner loop: the weighted sum of its last 128 input
// samples, for one set of taps or, while a change of gains fades in, for the
// old and the new taps over one pass of the samples. Built twice, for the
// baseline x86-64 and for processors with AVX2 and FMA (processor_clones.h):
// half the instructions per sample there.
#pragma once

namespace varnholt::board {

// Taps of the filter (5.3 ms at 24 kHz).
inline constexpr int FilterTaps = 128;

// Σ taps[n]·samples[n] over n < FilterTaps.
float FilterSum(const float* taps, const float* samples);

// Both sums over the same samples.
void FilterSumPair(const float* tapsA, const float* tapsB, const float* samples, float& sumA, float& sumB);

}  // namespace varnholt::board
