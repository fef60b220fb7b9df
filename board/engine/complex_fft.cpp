// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/complex_fft.h"

#include <fftw3.h>

#include <new>

#include "board/engine/real_fft.h"

namespace varnholt::board {

ComplexFft::ComplexFft(int points) : size_(points) {
  std::lock_guard guard(FftPlannerLock());
  in_ = reinterpret_cast<std::complex<float>*>(fftwf_alloc_complex(points));
  out_ = reinterpret_cast<std::complex<float>*>(fftwf_alloc_complex(points));
  auto* in = reinterpret_cast<fftwf_complex*>(in_);
  auto* out = reinterpret_cast<fftwf_complex*>(out_);
  // FFTW_PRESERVE_INPUT: an out-of-place complex plan keeps its input anyway.
  forward_ = fftwf_plan_dft_1d(points, in, out, FFTW_FORWARD, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
  inverse_ = fftwf_plan_dft_1d(points, in, out, FFTW_BACKWARD, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
  if (in_ == nullptr || out_ == nullptr || forward_ == nullptr || inverse_ == nullptr) {
    ReleaseLocked();
    throw std::bad_alloc();
  }
}

ComplexFft::~ComplexFft() {
  std::lock_guard guard(FftPlannerLock());
  ReleaseLocked();
}

void ComplexFft::ReleaseLocked() {
  if (forward_ != nullptr) fftwf_destroy_plan(static_cast<fftwf_plan>(forward_));
  if (inverse_ != nullptr) fftwf_destroy_plan(static_cast<fftwf_plan>(inverse_));
  fftwf_free(out_);
  fftwf_free(in_);
}

void ComplexFft::Forward() { fftwf_execute(static_cast<fftwf_plan>(forward_)); }

void ComplexFft::Inverse() { fftwf_execute(static_cast<fftwf_plan>(inverse_)); }

}  // namespace varnholt::board
