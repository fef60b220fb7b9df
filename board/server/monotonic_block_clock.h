// SPDX-License-Identifier: GPL-3.0-or-later
// The default block clock: a thread that sleeps on the monotonic clock and
// runs the blocks that fell due (188 a second), catching up like BlockPacer:
// at most two seconds' worth at once, a longer gap is skipped and counted as
// late blocks. It runs the board's program, or what it is given (a sound
// route's blocks, for a file in or out).
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "board/server/block_clock.h"

namespace varnholt::board::server {

class MonotonicBlockClock final : public BlockClock {
 public:
  // Runs that many blocks that fell due.
  using RunBlocks = std::function<void(LockedBoard& board, int blocks)>;

  // By default the blocks run the board's program (RunProgramBlocks).
  explicit MonotonicBlockClock(RunBlocks runBlocks = {});
  ~MonotonicBlockClock() override { Stop(); }
  void Start(LockedBoard& board) override;
  void Stop() override;

 private:
  void Run(LockedBoard& board);

  RunBlocks runBlocks_;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stopping_ = false;
};

}  // namespace varnholt::board::server
