// SPDX-License-Identifier: GPL-3.0-or-later
// A complex FFT pair (forward and unnormalised inverse) of a size chosen at
// construction, from its input buffers to its output buffers, with plans made
// once. Real and imaginary parts lie in arrays of their own (the FFT
// library's split form), so that the loops filling and reading them are over
// plain arrays of floats, eight at a time, mirrored ones too. The band
// filter's design runs both ears' transforms through one of these (one
// complex transform costs about what one real one of the same size does
// here).
#pragma once

namespace varnholt::board {

class ComplexFft {
 public:
  explicit ComplexFft(int points);
  ~ComplexFft();
  ComplexFft(const ComplexFft&) = delete;
  ComplexFft& operator=(const ComplexFft&) = delete;

  int Size() const { return size_; }
  float* InReal() { return inReal_; }
  float* InImag() { return inImag_; }
  const float* OutReal() const { return outReal_; }
  const float* OutImag() const { return outImag_; }
  // In -> Out, e^-i and e^+i (the latter scaled by Size); In is kept.
  void Forward();
  void Inverse();

 private:
  void ReleaseLocked();

  int size_;
  float* inReal_;
  float* inImag_;
  float* outReal_;
  float* outImag_;
  void* forward_;
  void* inverse_;
};

}  // namespace varnholt::board
