// SPDX-License-Identifier: GPL-3.0-or-later
// A 128-point real FFT pair (forward and unnormalised inverse) working on its
// own buffers, with plans made once at construction.
#pragma once

#include <complex>
#include <mutex>

namespace varnholt::board {

// The FFT library's planner is shared by the whole process and not safe to
// call from two threads at once: every plan is made and destroyed under this.
std::mutex& FftPlannerLock();

class RealFft {
 public:
  static constexpr int Size = 128;
  static constexpr int SpectrumSize = Size / 2 + 1;

  RealFft();
  ~RealFft();
  RealFft(const RealFft&) = delete;
  RealFft& operator=(const RealFft&) = delete;

  float* Time() { return time_; }
  std::complex<float>* Spectrum() { return spectrum_; }
  // Time() -> Spectrum().
  void Forward();
  // Spectrum() -> Time(), scaled by Size; overwrites Spectrum().
  void Inverse();

 private:
  void ReleaseLocked();

  float* time_;
  std::complex<float>* spectrum_;
  void* forward_;
  void* inverse_;
};

}  // namespace varnholt::board
