// SPDX-License-Identifier: GPL-3.0-or-later
// The static gain rule of one band, on linear factors.
#pragma once

#include <algorithm>

namespace varnholt::board {

// x band level, gL low gain, gH high gain, K knee: gL while x·gL <= K,
// otherwise max(gH, K / x): once the low gain would carry the band past the
// knee, the output holds at the knee (K / x) until the high gain alone
// carries it further. Here, and with the knee's gain worked out either way,
// so that the engine's loop over the bands takes it with neither a call nor
// a branch.
inline double StaticBandGain(double x, double gL, double gH, double K) {
  const double past = std::max(gH, K / x);
  return x * gL <= K ? gL : past;
}

// The same rule in dB for a steady band input of `inputDbSpl` dB SPL (on the
// engine's level scale, level_scale.h): 20·log10 of the gain, -infinity for a
// gain of 0.
double StaticBandGainDb(double inputDbSpl, double gL, double gH, double K);

}  // namespace varnholt::board
