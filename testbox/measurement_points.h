// SPDX-License-Identifier: GPL-3.0-or-later
// Where the test box takes its coupler figures: the frequencies and input
// levels of each measurement. The signal plays them (measurement_signals.h);
// the sheet's figures are named and drawn by them.
#pragma once

#include <array>

namespace varnholt::testbox {

// The high-frequency average is taken over these.
inline constexpr std::array<double, 3> HfaFrequencies = {1000.0, 1600.0, 2500.0};
// Input-output curves: these frequencies, IoLowestDbSpl to IoHighestDbSpl in IoStepDb steps.
inline constexpr std::array<double, 4> IoFrequencies = {500.0, 1000.0, 2000.0, 4000.0};
inline constexpr double IoLowestDbSpl = 50.0, IoHighestDbSpl = 90.0, IoStepDb = 5.0;
inline constexpr double FullOnInputDbSpl = 50.0;
inline constexpr double ResponseInputDbSpl = 60.0;
inline constexpr double Ospl90InputDbSpl = 90.0;
// The swept curves run over this range in steps of at most SweepStepOctaves.
inline constexpr double SweepLowestHz = 200.0, SweepHighestHz = 8000.0, SweepStepOctaves = 1.0 / 12.0;
// Attack and release: a tone at this frequency stepping low → high → low.
inline constexpr double StepFrequencyHz = 2000.0;
inline constexpr double StepLowDbSpl = 55.0, StepHighDbSpl = 90.0;

struct DistortionPoint {
  double frequencyHz;
  double inputDbSpl;
};
inline constexpr std::array<DistortionPoint, 3> DistortionPoints = {{{500.0, 70.0}, {800.0, 70.0}, {1600.0, 65.0}}};

}  // namespace varnholt::testbox
