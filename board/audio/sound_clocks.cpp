// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/audio/sound_clocks.h"

#include "board/server/monotonic_block_clock.h"

namespace varnholt::board::audio {

void JackBlockClock::Start(server::LockedBoard& board) {
  board_ = &board;
  device_.Start(*this);
}

void JackBlockClock::RunBlock(const float* captureLeft, const float* captureRight, float* playLeft,
                              float* playRight) noexcept {
  route_.RunBlock(*board_, captureLeft, captureRight, playLeft, playRight);
}

std::unique_ptr<server::BlockClock> TimedRouteClock(SoundRoute& route) {
  return std::make_unique<server::MonotonicBlockClock>([&route](server::LockedBoard& board, int blocks) {
    for (int i = 0; i < blocks; ++i) route.RunBlock(board, nullptr, nullptr, nullptr, nullptr);
  });
}

}  // namespace varnholt::board::audio
