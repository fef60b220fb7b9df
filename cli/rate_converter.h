// A streaming sample-rate converter (libsamplerate) for interleaved frames;
// the output stays time-aligned with the input.
#pragma once

#include <samplerate.h>

#include <vector>

namespace varnholt::cli {

// Whether libsamplerate can convert between the two rates (a ratio up to 256).
bool CanConvertSampleRate(int fromRate, int toRate);

class RateConverter {
 public:
  // Equal rates pass the frames through unchanged. Throws std::runtime_error
  // when the converter cannot be made.
  RateConverter(int fromRate, int toRate, int channels);
  ~RateConverter();
  RateConverter(const RateConverter&) = delete;
  RateConverter& operator=(const RateConverter&) = delete;

  // Converts `frames` frames and appends what comes out to `out`; `last`
  // marks the end of the input and flushes the converter.
  void Convert(const float* in, std::size_t frames, bool last, std::vector<float>& out);

 private:
  SRC_STATE* state_ = nullptr;
  double ratio_ = 1.0;
  int channels_ = 1;
  std::vector<float> buffer_;
};

}  // namespace varnholt::cli
