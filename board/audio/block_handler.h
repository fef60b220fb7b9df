// SPDX-License-Identifier: GPL-3.0-or-later
// What an audio device's real-time thread calls once per board block.
#pragma once

namespace varnholt::board::audio {

class BlockHandler {
 public:
  virtual ~BlockHandler() = default;
  // One board block: 128 samples per ear at 24 kHz captured from the device,
  // 128 per ear to play (to be written in full). Runs on the real-time
  // thread: no allocation, no waiting on a lock, no file or socket I/O.
  virtual void RunBlock(const float* captureLeft, const float* captureRight, float* playLeft,
                        float* playRight) noexcept = 0;
};

}  // namespace varnholt::board::audio
