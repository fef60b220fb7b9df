// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/frame_analysis.h"

#include <algorithm>

namespace varnholt::board {

void FrameAnalysis::Analyse(RealFft& fft, const float* block) {
  for (int frame = 0; frame < FramesPerBlock; ++frame) AnalyseFrame(fft, block + frame * HopSize, frame);
}

void FrameAnalysis::AnalyseFrame(RealFft& fft, const float* hop, int frame) {
  // The frame is the previous hop and this one, windowed as it is taken.
  const auto& window = SqrtHannWindow();
  float* time = fft.Time();
  for (int n = 0; n < HopSize; ++n) time[n] = previousHop_[n] * window[n];
  for (int n = 0; n < HopSize; ++n) time[HopSize + n] = hop[n] * window[HopSize + n];
  std::copy(hop, hop + HopSize, previousHop_.begin());
  fft.Forward(frames_[frame].bins.data());
}

}  // namespace varnholt::board
