// SPDX-License-Identifier: GPL-3.0-or-later
// A complex FFT pair (forward and unnormalised inverse) of a size chosen at
// construction, from its input buffer to its output buffer, with plans made
// once. The band filter's design runs both ears' transforms through one of
// these (one complex transform costs about what one real one of the same
// size does here).
#pragma once

#include <complex>

namespace varnholt::board {

class ComplexFft {
 public:
  explicit ComplexFft(int points);
  ~ComplexFft();
  ComplexFft(const ComplexFft&) = delete;
  ComplexFft& operator=(const ComplexFft&) = delete;

  int Size() const { return size_; }
  std::complex<float>* In() { return in_; }
  const std::complex<float>* Out() const { return out_; }
  // In() -> Out(), e^-i and e^+i (the latter scaled by Size); In() is kept.
  void Forward();
  void Inverse();

 private:
  void ReleaseLocked();

  int size_;
  std::complex<float>* in_;
  std::complex<float>* out_;
  void* forward_;
  void* inverse_;
};

}  // namespace varnholt::board
