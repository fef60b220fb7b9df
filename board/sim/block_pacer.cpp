// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/sim/block_pacer.h"

#include <algorithm>
#include <numeric>

#include "protocol/dsp_protocol.h"


namespace varnholt::board {

namespace {

// Blocks per nanosecond as a reduced fraction (3 / 16 000 000), so that the
// product below cannot overflow for a century.
constexpr std::int64_t NanosecondsPerSecond = 1'000'000'000;
constexpr std::int64_t Common = std::gcd(std::int64_t{SampleRate}, std::int64_t{BlockSize} * NanosecondsPerSecond);
constexpr std::int64_t BlocksNumerator = SampleRate / Common;
constexpr std::int64_t BlocksDenominator = BlockSize * NanosecondsPerSecond / Common;

}  // namespace

void BlockPacer::Start(std::chrono::nanoseconds now) {
  start_ = now;
  blocksDone_ = 0;
  skipped_ = 0;
}

int BlockPacer::TakeDueBlocks(std::chrono::nanoseconds now) {
  const std::int64_t elapsed = std::max<std::int64_t>(0, (now - start_).count());
  const std::int64_t due = elapsed * BlocksNumerator / BlocksDenominator - blocksDone_;
  if (due <= 0) return 0;
  blocksDone_ += due;
  const std::int64_t run = std::min<std::int64_t>(due, MaxBlocksAtOnce);
  skipped_ += due - run;
  return static_cast<int>(run);
}

}  // namespace varnholt::board
