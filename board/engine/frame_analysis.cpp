// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/frame_analysis.h"

#include <algorithm>

namespace varnholt::board {

void FrameAnalysis::Analyse(RealFft& fft, const float* block) {
  for (int frame = 0; frame < FramesPerBlock; ++frame) AnalyseFrame(fft, block + frame * HopSize, frame);
}

void FrameAnalysis::AnalyseFrame(RealFft& fft, const float* hop, int frame) {
  const auto& window = SqrtHannWindow();
  std::copy(history_.begin() + HopSize, history_.end(), history_.begin());
  std::copy(hop, hop + HopSize, history_.begin() + HopSize);
  float* time = fft.Time();
  for (int n = 0; n < FrameSize; ++n) time[n] = history_[n] * window[n];
  fft.Forward();
  std::copy(fft.Spectrum(), fft.Spectrum() + RealFft::SpectrumSize, frames_[frame].begin());
}

}  // namespace varnholt::board
