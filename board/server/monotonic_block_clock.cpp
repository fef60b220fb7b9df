// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/server/monotonic_block_clock.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "board/server/locked_board.h"
#include "board/sim/block_pacer.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::board::server {

namespace {

// One block's time: BlockSize samples at SampleRate.
constexpr std::chrono::nanoseconds BlockPeriod(std::chrono::nanoseconds(std::chrono::seconds(BlockSize)) / SampleRate);

std::chrono::nanoseconds Now() { return std::chrono::steady_clock::now().time_since_epoch(); }

}  // namespace

MonotonicBlockClock::MonotonicBlockClock(RunBlocks runBlocks) : runBlocks_(std::move(runBlocks)) {
  if (!runBlocks_) runBlocks_ = [](LockedBoard& board, int blocks) { board.RunProgramBlocks(blocks); };
}

void MonotonicBlockClock::Start(LockedBoard& board) {
  Stop();
  stopping_ = false;
  thread_ = std::thread([this, &board] { Run(board); });
}

void MonotonicBlockClock::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void MonotonicBlockClock::Run(LockedBoard& board) {
  BlockPacer pacer;
  const auto start = Now();
  pacer.Start(start);
  std::int64_t skipped = 0;
  std::unique_lock guard(lock_);
  for (std::int64_t next = 1; !stopping_; ++next) {
    const std::chrono::steady_clock::time_point due(start + next * BlockPeriod);
    if (wake_.wait_until(guard, due, [this] { return stopping_; })) break;
    guard.unlock();
    const int blocks = pacer.TakeDueBlocks(Now());
    runBlocks_(board, blocks);
    board.CountLateBlocks(pacer.SkippedBlocks() - skipped);
    skipped = pacer.SkippedBlocks();
    // After a long stall, wait for the next block from now on.
    next = std::max(next, (Now() - start) / BlockPeriod);
    guard.lock();
  }
}

}  // namespace varnholt::board::server
