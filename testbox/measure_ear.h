// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis: one ear's recording of the test signal turned into the
// coupler figures. Only the recorded sound is looked at; what was played is
// known from the TestSignal.
#pragma once

#include <vector>

#include "testbox/ear_sheet.h"
#include "testbox/measurement_signals.h"

namespace varnholt::testbox {

// How far below the full-scale level the test box still measures: quieter
// sound is "below the measurement floor".
inline constexpr double MeasurementRangeDb = 120.0;
// A tone whose level moves more than this within its measured stretch, or a
// step whose steady part does, "did not settle".
inline constexpr double SettleToleranceDb = 1.0;
// Attack: the envelope stays within this of its steady high value; release:
// within ReleaseWindowDb of its steady low value.
inline constexpr double AttackWindowDb = 3.0, ReleaseWindowDb = 4.0;

// `recording` is at the signal's rate and full scale, at least
// RecordingMarginSeconds longer than the signal.
EarSheet MeasureEar(const TestSignal& signal, const std::vector<float>& recording);

}  // namespace varnholt::testbox
