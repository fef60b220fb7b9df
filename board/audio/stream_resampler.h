// SPDX-License-Identifier: GPL-3.0-or-later
// Real-time sample-rate conversion of interleaved stereo (libsamplerate's
// fastest sinc converter: of the two converters measured in
// bench/audio/resampler_bench.cpp it holds the sound back least, 1.6 ms from
// 48 kHz to 24 kHz and back against 24 ms for libsoxr's lowest quality).
// Converting allocates nothing; equal rates pass the frames through.
#pragma once

#include <samplerate.h>

#include <cstddef>

namespace varnholt::board::audio {

class StreamResampler {
 public:
  // Throws std::runtime_error when libsamplerate cannot convert between the rates.
  StreamResampler(int fromRate, int toRate);
  ~StreamResampler();
  StreamResampler(const StreamResampler&) = delete;
  StreamResampler& operator=(const StreamResampler&) = delete;

  // Converts all of `frames` input frames; returns the frames written to
  // `out`, which must hold MaxOutputFrames(frames).
  std::size_t Convert(const float* in, std::size_t frames, float* out, std::size_t capacity);
  std::size_t MaxOutputFrames(std::size_t inputFrames) const;
  // Forgets everything converted so far.
  void Reset();

 private:
  SRC_STATE* state_ = nullptr;
  double ratio_ = 1.0;
};

}  // namespace varnholt::board::audio
