// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's level scale. A sample RMS of 1.0 is 100 dB SPL. Bin magnitudes
// are scaled so that a sine of X dB SPL at a bin centre shows X + 100 dB
// (20·log10) in its bin.
#pragma once

namespace varnholt::board {

// Level in dB SPL of a signal whose sample RMS is 1.0.
inline constexpr double UnitRmsDbSpl = 100.0;

// A tone of X dB SPL at a bin centre reads X + LevelOffsetDb dB (20·log10 of
// the bin magnitude).
inline constexpr double LevelOffsetDb = 100.0;

// Sample amplitude of a sine of `dbSpl` dB SPL (see docs/board.md).
double SineAmplitude(double dbSpl);

// Factor from the raw FFT magnitude of a windowed frame to magnitude units.
double BinMagnitudeScale();

}  // namespace varnholt::board
