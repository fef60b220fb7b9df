// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/complex_fft.h"

#include <fftw3.h>

#include <new>

#include "board/engine/real_fft.h"

namespace varnholt::board {

ComplexFft::ComplexFft(int points) : size_(points) {
  std::lock_guard guard(FftPlannerLock());
  inReal_ = fftwf_alloc_real(points);
  inImag_ = fftwf_alloc_real(points);
  outReal_ = fftwf_alloc_real(points);
  outImag_ = fftwf_alloc_real(points);
  const fftwf_iodim dimension{points, 1, 1};
  // The split form's transform is e^-i; swapping the real and imaginary
  // parts on both sides makes it e^+i. FFTW_PRESERVE_INPUT: an out-of-place
  // complex plan keeps its input anyway.
  constexpr unsigned flags = FFTW_ESTIMATE | FFTW_PRESERVE_INPUT;
  forward_ = fftwf_plan_guru_split_dft(1, &dimension, 0, nullptr, inReal_, inImag_, outReal_, outImag_, flags);
  inverse_ = fftwf_plan_guru_split_dft(1, &dimension, 0, nullptr, inImag_, inReal_, outImag_, outReal_, flags);
  if (inReal_ == nullptr || inImag_ == nullptr || outReal_ == nullptr || outImag_ == nullptr ||
      forward_ == nullptr || inverse_ == nullptr) {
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
  fftwf_free(outImag_);
  fftwf_free(outReal_);
  fftwf_free(inImag_);
  fftwf_free(inReal_);
}

void ComplexFft::Forward() { fftwf_execute(static_cast<fftwf_plan>(forward_)); }

void ComplexFft::Inverse() { fftwf_execute(static_cast<fftwf_plan>(inverse_)); }

}  // namespace varnholt::board
