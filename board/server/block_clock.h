// SPDX-License-Identifier: GPL-3.0-or-later
// What sets the pace of the board server's blocks.
//
// The server owns one LockedBoard (locked_board.h) and one clock.
// The clock decides when blocks run and runs them itself, from its own thread
// or from a callback it is given; nothing else runs blocks.
//
// MonotonicBlockClock (monotonic_block_clock.h) is the default.
//
// An audio clock plugs in the same way: Start() registers with the audio
// device and returns; the device's real-time callback converts each period
// to 24 kHz as it must and calls board.TryRunSamples(in, out, count) on what
// it holds, without waiting for a whole block. TryRunSamples never waits: when a
// client request holds the board at that instant it writes silence and counts
// a late block, so a request can never stall the audio thread. Stop()
// deregisters the callback and returns only when no callback is running.
#pragma once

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

}  // namespace varnholt::board::server
