// SPDX-License-Identifier: GPL-3.0-or-later
// What an audio device's real-time thread calls with each stretch of sound
// it converted to the board's rate.
#pragma once

#include <array>
#include <limits>

namespace varnholt::board::audio {

class SampleHandler {
 public:
  virtual ~SampleHandler() = default;
  // `count` samples per ear at 24 kHz captured from the device (1 to a
  // block, 128), `count` per ear to play (to be written in full). Runs on
  // the real-time thread: no allocation, no waiting on a lock, no file or
  // socket I/O.
  virtual void RunSamples(const float* captureLeft, const float* captureRight, float* playLeft, float* playRight,
                          int count) noexcept = 0;
  // The most a played sample may be per ear (left, right), held after the
  // conversion back to the device's rate, which may overshoot what it was
  // given: the board's ceiling. Real-time safe.
  virtual std::array<float, 2> PlayedPeaks() const noexcept {
    return {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
  }
};

}  // namespace varnholt::board::audio
