// SPDX-License-Identifier: GPL-3.0-or-later
// A streaming sample-rate converter (libsoxr, medium quality: 16-bit
// precision, a pass band to 91 % of the lower rate's Nyquist frequency, single
// thread) for interleaved frames; the output stays time-aligned with the input.
// libsoxr was chosen over libsamplerate at comparable quality by the
// RoundTrip44kHz benchmarks in bench/cli/process_bench.cpp.
#pragma once

#include <soxr.h>

#include <vector>

namespace varnholt::cli {

// Whether the two rates are close enough to convert (a ratio up to 256 either way).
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
  soxr_t soxr_ = nullptr;
  int channels_ = 1;
  std::vector<float> buffer_;
};

}  // namespace varnholt::cli
