// SPDX-License-Identifier: GPL-3.0-or-later
// What sets the pace of the board server's blocks.
//
// The server owns one LockedBoard (locked_board.h) and one clock.
// The clock decides when blocks run and runs them itself, from its own thread
// or from a callback it is given; nothing else runs blocks.
//
// MonotonicBlockClock, the default, keeps a thread that sleeps on the
// monotonic clock and runs the blocks that fell due (188 a second), catching
// up like BlockPacer: at most two seconds' worth at once, a longer gap is
// skipped and counted as late blocks. It runs the board's program, or what
// it is given (a sound route's blocks, for a file in or out).
//
// An audio clock plugs in the same way: Start() registers with the audio
// device and returns; the device's real-time callback gathers 128 samples
// per ear at 24 kHz (converting rates as it must) and calls
// loop.TryRunBlock(in, out) once per block. TryRunBlock never waits: when a
// client request holds the board at that instant it writes silence and counts
// a late block, so a request can never stall the audio thread. Stop()
// deregisters the callback and returns only when no callback is running.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace varnholt::board::server {

class LockedBoard;

class BlockClock {
 public:
  virtual ~BlockClock() = default;
  // Starts driving `board`, which outlives the clock's running.
  virtual void Start(LockedBoard& board) = 0;
  // After it returns, no call into the board is in progress or will come.
  virtual void Stop() = 0;
};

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
