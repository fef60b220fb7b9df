// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis window of the engine's frames: a periodic square-root Hann
// window of 128 points, sin(pi n / 128). Its square sums to exactly 1 at a hop
// of 64, so as analysis and synthesis window of an overlap-add it would
// reproduce the input; the band gain filter takes its response from that.
#pragma once

#include <array>

#include "protocol/dsp_protocol.h"

namespace varnholt::board {

// A frame is as long as a block; two frames overlap by half.
inline constexpr int FrameSize = BlockSize;
inline constexpr int HopSize = FrameSize / 2;

const std::array<float, FrameSize>& SqrtHannWindow();

// Sum of the window's points: the bin magnitude of a unit-amplitude complex
// exponential at a bin centre.
double SqrtHannWindowSum();

// Equivalent noise bandwidth of the window in bins, N·Σw² / (Σw)², about 1.234:
// the power of a bin-centre tone spreads over this many bins.
double SqrtHannNoiseBandwidth();

}  // namespace varnholt::board
