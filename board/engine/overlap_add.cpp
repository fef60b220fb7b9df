// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/overlap_add.h"

#include <algorithm>

namespace varnholt::board {

void OverlapAdd::Analyse(RealFft& fft, const float* block) {
  const auto& window = SqrtHannWindow();
  for (int frame = 0; frame < FramesPerBlock; ++frame) {
    std::copy(history_.begin() + HopSize, history_.end(), history_.begin());
    std::copy(block + frame * HopSize, block + (frame + 1) * HopSize, history_.begin() + HopSize);
    float* time = fft.Time();
    for (int n = 0; n < FrameSize; ++n) time[n] = history_[n] * window[n];
    fft.Forward();
    std::copy(fft.Spectrum(), fft.Spectrum() + RealFft::SpectrumSize, frames_[frame].begin());
  }
}

void OverlapAdd::Synthesise(RealFft& fft, const std::array<float, RealFft::SpectrumSize>& gains, float* block) {
  const auto& window = SqrtHannWindow();
  constexpr float inverseScale = 1.0f / FrameSize;
  for (int frame = 0; frame < FramesPerBlock; ++frame) {
    std::complex<float>* spectrum = fft.Spectrum();
    for (int k = 0; k < RealFft::SpectrumSize; ++k) spectrum[k] = frames_[frame][k] * (gains[k] * inverseScale);
    fft.Inverse();
    const float* time = fft.Time();
    for (int n = 0; n < FrameSize; ++n) accumulator_[n] += time[n] * window[n];
    std::copy(accumulator_.begin(), accumulator_.begin() + HopSize, block + frame * HopSize);
    std::copy(accumulator_.begin() + HopSize, accumulator_.end(), accumulator_.begin());
    std::fill(accumulator_.begin() + HopSize, accumulator_.end(), 0.0f);
  }
}

}  // namespace varnholt::board
