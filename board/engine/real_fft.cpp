// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/real_fft.h"

#include <fftw3.h>

#include <algorithm>
#include <new>

namespace varnholt::board {

std::mutex& FftPlannerLock() {
  static std::mutex lock;
  return lock;
}

template <int Points>
BasicRealFft<Points>::BasicRealFft() {
  std::lock_guard guard(FftPlannerLock());
  time_ = fftwf_alloc_real(Size);
  spectrum_ = reinterpret_cast<std::complex<float>*>(fftwf_alloc_complex(SpectrumSize));
  auto* spectrum = reinterpret_cast<fftwf_complex*>(spectrum_);
  forward_ = fftwf_plan_dft_r2c_1d(Size, time_, spectrum, FFTW_ESTIMATE);
  inverse_ = fftwf_plan_dft_c2r_1d(Size, spectrum, time_, FFTW_ESTIMATE);
  if (time_ == nullptr || spectrum_ == nullptr || forward_ == nullptr || inverse_ == nullptr) {
    ReleaseLocked();
    throw std::bad_alloc();
  }
}

template <int Points>
BasicRealFft<Points>::~BasicRealFft() {
  std::lock_guard guard(FftPlannerLock());
  ReleaseLocked();
}

template <int Points>
void BasicRealFft<Points>::ReleaseLocked() {
  if (forward_ != nullptr) fftwf_destroy_plan(static_cast<fftwf_plan>(forward_));
  if (inverse_ != nullptr) fftwf_destroy_plan(static_cast<fftwf_plan>(inverse_));
  fftwf_free(spectrum_);
  fftwf_free(time_);
}

template <int Points>
void BasicRealFft<Points>::Forward() { fftwf_execute(static_cast<fftwf_plan>(forward_)); }

template <int Points>
void BasicRealFft<Points>::Forward(std::complex<float>* spectrum) {
  auto* bins = reinterpret_cast<fftwf_complex*>(spectrum);
  if (fftwf_alignment_of(bins[0]) == fftwf_alignment_of(reinterpret_cast<float*>(spectrum_))) {
    fftwf_execute_dft_r2c(static_cast<fftwf_plan>(forward_), time_, bins);
  } else {  // a library that aligns its buffers wider than SpectrumAlignment
    Forward();
    std::copy(spectrum_, spectrum_ + SpectrumSize, spectrum);
  }
}

template <int Points>
void BasicRealFft<Points>::Inverse() { fftwf_execute(static_cast<fftwf_plan>(inverse_)); }

template class BasicRealFft<FrameSize>;

}  // namespace varnholt::board
