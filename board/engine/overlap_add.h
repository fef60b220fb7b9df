// SPDX-License-Identifier: GPL-3.0-or-later
// Weighted overlap-add of one ear: each block of 128 samples is analysed as
// two 128-point frames at a hop of 64 (square-root Hann window), filtered by
// real per-bin gains and resynthesised with the same window. With every gain
// at 1 the output is the input delayed by 64 samples.
#pragma once

#include <array>
#include <complex>

#include "board/engine/real_fft.h"
#include "board/engine/sqrt_hann_window.h"

namespace varnholt::board {

inline constexpr int FramesPerBlock = BlockSize / HopSize;
static_assert(RealFft::Size == FrameSize);

class OverlapAdd {
 public:
  using Spectrum = std::array<std::complex<float>, RealFft::SpectrumSize>;

  // Takes the next 128 input samples and computes both frames' spectra.
  void Analyse(RealFft& fft, const float* block);
  const Spectrum& Frame(int frame) const { return frames_[frame]; }
  // Applies the per-bin gains (bins 0..64) to both frames and writes the next
  // 128 output samples.
  void Synthesise(RealFft& fft, const std::array<float, RealFft::SpectrumSize>& gains, float* block);

 private:
  std::array<float, FrameSize> history_{};
  std::array<float, FrameSize> accumulator_{};
  std::array<Spectrum, FramesPerBlock> frames_{};
};

}  // namespace varnholt::board
