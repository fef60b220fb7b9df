// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/audio/sound_clocks.h"

#include "board/server/monotonic_block_clock.h"

namespace varnholt::board::audio {

void JackBlockClock::Start(server::LockedBoard& board) {
  board_ = &board;
  device_.Start(*this);
}

void JackBlockClock::RunSamples(const float* captureLeft, const float* captureRight, float* playLeft,
                                float* playRight, int count) noexcept {
  route_.RunSamples(*board_, captureLeft, captureRight, playLeft, playRight, count);
}

std::unique_ptr<server::BlockClock> TimedRouteClock(SoundRoute& route) {
  return std::make_unique<server::MonotonicBlockClock>([&route](server::LockedBoard& board, int blocks) {
    for (int i = 0; i < blocks; ++i) route.RunSamples(board, nullptr, nullptr, nullptr, nullptr, BlockSize);
  });
}

}  // namespace varnholt::board::audio
