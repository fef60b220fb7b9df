// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis of one ear: each block of 128 samples is seen as two 128-point
// frames at a hop of 64 (square-root Hann window), the second ending with the
// block's last sample. Their spectra decide the band levels and gains; the
// sound itself goes through the band gain filter (band_gain_filter.h).
#pragma once

#include <array>
#include <complex>

#include "board/engine/real_fft.h"
#include "board/engine/sqrt_hann_window.h"

namespace varnholt::board {

inline constexpr int FramesPerBlock = BlockSize / HopSize;
static_assert(RealFft::Size == FrameSize);

class FrameAnalysis {
 public:
  using Spectrum = std::array<std::complex<float>, RealFft::SpectrumSize>;

  // Takes the next 128 input samples and computes both frames' spectra.
  void Analyse(RealFft& fft, const float* block);
  // The same a hop at a time: takes the next 64 samples and computes frame
  // `frame` (0, then 1) of the block; both in turn are Analyse.
  void AnalyseFrame(RealFft& fft, const float* hop, int frame);
  const Spectrum& Frame(int frame) const { return frames_[frame].bins; }

 private:
  // Aligned so that the FFT writes each frame's spectrum in place.
  struct alignas(SpectrumAlignment) AlignedSpectrum {
    Spectrum bins{};
  };
  std::array<float, HopSize> previousHop_{};
  std::array<AlignedSpectrum, FramesPerBlock> frames_{};
};

}  // namespace varnholt::board
