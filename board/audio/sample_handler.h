// SPDX-License-Identifier: GPL-3.0-or-later
// What an audio device's real-time thread calls with each stretch of sound
// it converted to the board's rate.
#pragma once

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
};

}  // namespace varnholt::board::audio
