// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps simulated time in step with elapsed real time: tells how many blocks
// of 128 samples at 24 kHz have fallen due since the start, at most two
// seconds' worth at a time (a longer gap is skipped, not caught up).
#pragma once

#include <chrono>
#include <cstdint>

#include "protocol/dsp_protocol.h"

namespace varnholt::board {

class BlockPacer {
 public:
  static constexpr int MaxBlocksAtOnce = 2 * SampleRate / BlockSize;  // two seconds

  void Start(std::chrono::nanoseconds now);
  // Blocks to process now; counts them as done.
  int TakeDueBlocks(std::chrono::nanoseconds now);
  // Blocks that fell due in gaps too long to catch up, since Start.
  std::int64_t SkippedBlocks() const { return skipped_; }

 private:
  std::chrono::nanoseconds start_{};
  std::int64_t blocksDone_ = 0;
  std::int64_t skipped_ = 0;
};

}  // namespace varnholt::board
