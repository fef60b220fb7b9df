// SPDX-License-Identifier: GPL-3.0-or-later
// The static gain rule of one band, on linear factors.
#pragma once

namespace varnholt::board {

// x band level, gL low gain, gH high gain, K knee: gL while x·gL <= K,
// otherwise max(gH, K / x).
double StaticBandGain(double x, double gL, double gH, double K);

// The same rule in dB for a steady band input of `inputDbSpl` dB SPL (on the
// engine's level scale, level_scale.h): 20·log10 of the gain, -infinity for a
// gain of 0.
double StaticBandGainDb(double inputDbSpl, double gL, double gH, double K);

}  // namespace varnholt::board
