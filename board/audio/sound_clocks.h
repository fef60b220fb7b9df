// SPDX-License-Identifier: GPL-3.0-or-later
// The two clocks that run a SoundRoute's blocks (see board/server/block_clock.h):
// the JACK device's period when the sound uses JACK, else the monotonic
// clock at the board's 187.5 blocks a second (a file in or out).
#pragma once

#include <memory>

#include "board/audio/sample_handler.h"
#include "board/audio/jack_device.h"
#include "board/audio/sound_route.h"
#include "board/server/block_clock.h"

namespace varnholt::board::audio {

class JackBlockClock final : public server::BlockClock, private SampleHandler {
 public:
  // Both outlive the clock.
  JackBlockClock(JackDevice& device, SoundRoute& route) : device_(device), route_(route) {}
  ~JackBlockClock() override { Stop(); }
  // Throws std::runtime_error when JACK will not run the client.
  void Start(server::LockedBoard& board) override;
  // The device stays active with its connections, playing silence, so that
  // the next clock on it keeps them.
  void Stop() override { device_.Detach(); }

 private:
  void RunSamples(const float* captureLeft, const float* captureRight, float* playLeft, float* playRight,
                  int count) noexcept override;
  std::array<float, 2> PlayedPeaks() const noexcept override { return board_->CeilingPeaks(); }

  JackDevice& device_;
  SoundRoute& route_;
  server::LockedBoard* board_ = nullptr;
};

// The monotonic clock running `route`'s blocks; the route outlives the clock.
std::unique_ptr<server::BlockClock> TimedRouteClock(SoundRoute& route);

}  // namespace varnholt::board::audio
