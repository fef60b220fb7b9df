// SPDX-License-Identifier: GPL-3.0-or-later
// A real FFT pair (forward and unnormalised inverse) working on its own
// buffers, with plans made once at construction: RealFft, the engine's
// frame (FrameSize points).
#pragma once

#include <complex>
#include <cstddef>
#include <mutex>

#include "board/engine/sqrt_hann_window.h"

namespace varnholt::board {

// The FFT library's planner is shared by the whole process and not safe to
// call from two threads at once: every plan is made and destroyed under this.
std::mutex& FftPlannerLock();

// A plan runs on buffers other than its own only if they are aligned as its
// own: the FFT library aligns them to its widest registers' size, at most
// this many bytes.
inline constexpr std::size_t SpectrumAlignment = 64;

template <int Points>
class BasicRealFft {
 public:
  static constexpr int Size = Points;
  static constexpr int SpectrumSize = Size / 2 + 1;

  BasicRealFft();
  ~BasicRealFft();
  BasicRealFft(const BasicRealFft&) = delete;
  BasicRealFft& operator=(const BasicRealFft&) = delete;

  float* Time() { return time_; }
  std::complex<float>* Spectrum() { return spectrum_; }
  // Time() -> Spectrum().
  void Forward();
  // Time() -> `spectrum` (SpectrumSize points): the same values Forward
  // gives, by the same plan, and without a copy when `spectrum` is aligned
  // as Spectrum() is (SpectrumAlignment bytes are).
  void Forward(std::complex<float>* spectrum);
  // Spectrum() -> Time(), scaled by Size; overwrites Spectrum().
  void Inverse();

 private:
  void ReleaseLocked();

  float* time_;
  std::complex<float>* spectrum_;
  void* forward_;
  void* inverse_;
};

// Made for these sizes only (real_fft.cpp).
extern template class BasicRealFft<FrameSize>;
using RealFft = BasicRealFft<FrameSize>;

}  // namespace varnholt::board
