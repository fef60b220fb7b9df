// SPDX-License-Identifier: GPL-3.0-or-later
// The static gain rule of one band, on linear factors.
#pragma once

namespace varnholt::board {

// x band level, gL low gain, gH high gain, K knee: gL while x·gL <= K,
// otherwise max(gH, K / x).
double StaticBandGain(double x, double gL, double gH, double K);

}  // namespace varnholt::board
