// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/sim/block_pacer.h"

#include <gtest/gtest.h>

namespace varnholt::board {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

TEST(BlockPacer, BlocksFallDueWithElapsedTimeAndLongGapsAreCapped) {
  BlockPacer pacer;
  const nanoseconds start = seconds(1000);
  pacer.Start(start);
  EXPECT_EQ(pacer.TakeDueBlocks(start), 0);
  EXPECT_EQ(pacer.TakeDueBlocks(start + nanoseconds(5'333'333)), 0) << "just short of one block";
  EXPECT_EQ(pacer.TakeDueBlocks(start + nanoseconds(5'333'334)), 1);
  EXPECT_EQ(pacer.TakeDueBlocks(start + milliseconds(100)), 17) << "18 blocks by 100 ms";
  EXPECT_EQ(pacer.TakeDueBlocks(start + milliseconds(100)), 0) << "nothing twice";
  EXPECT_EQ(pacer.TakeDueBlocks(start + milliseconds(50)), 0) << "time going back";
  EXPECT_EQ(pacer.TakeDueBlocks(start + seconds(60)), BlockPacer::MaxBlocksAtOnce);
  EXPECT_EQ(pacer.TakeDueBlocks(start + seconds(60) + milliseconds(16)), 3) << "the skipped gap is not owed";
  EXPECT_EQ(pacer.SkippedBlocks(), 60 * 24000 / 128 - 18 - BlockPacer::MaxBlocksAtOnce);
  EXPECT_EQ(pacer.TakeDueBlocks(start + std::chrono::hours(24 * 365 * 50)), BlockPacer::MaxBlocksAtOnce);
  pacer.Start(start + seconds(2000));
  EXPECT_EQ(pacer.TakeDueBlocks(start + seconds(2001)), 187);
}

}  // namespace
}  // namespace varnholt::board
