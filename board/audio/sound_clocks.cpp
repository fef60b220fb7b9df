// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/audio/sound_clocks.h"

#include <chrono>

#include "board/sim/block_pacer.h"

namespace varnholt::board::audio {

void JackBlockClock::Start(server::BoardEngineLoop& loop) {
  loop_ = &loop;
  device_.Start(*this);
}

void JackBlockClock::RunBlock(const float* captureLeft, const float* captureRight, float* playLeft,
                              float* playRight) noexcept {
  route_.RunBlock(*loop_, captureLeft, captureRight, playLeft, playRight);
}

namespace {

std::chrono::nanoseconds Now() { return std::chrono::steady_clock::now().time_since_epoch(); }

// Wake-ups a little faster than the blocks fall due; the pacer says how many.
constexpr auto WakePeriod = std::chrono::milliseconds(5);

}  // namespace

void TimedRouteClock::Start(server::BoardEngineLoop& loop) {
  Stop();
  stopping_ = false;
  thread_ = std::thread([this, &loop] { Run(loop); });
}

void TimedRouteClock::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void TimedRouteClock::Run(server::BoardEngineLoop& loop) {
  BlockPacer pacer;
  pacer.Start(Now());
  std::int64_t skipped = 0;
  std::unique_lock guard(lock_);
  while (!wake_.wait_for(guard, WakePeriod, [this] { return stopping_; })) {
    guard.unlock();
    const int blocks = pacer.TakeDueBlocks(Now());
    for (int i = 0; i < blocks; ++i) route_.RunBlock(loop, nullptr, nullptr, nullptr, nullptr);
    loop.CountLateBlocks(pacer.SkippedBlocks() - skipped);
    skipped = pacer.SkippedBlocks();
    guard.lock();
  }
}

}  // namespace varnholt::board::audio
