// SPDX-License-Identifier: GPL-3.0-or-later
// The server's board behind its lock, and the clock that runs its blocks.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "board/server/monotonic_block_clock.h"
#include "board/server/locked_board.h"
#include "tests/board/board_test_support.h"

namespace varnholt::board::server {
namespace {

using testing::TempFolder;
using testing::WriteStereoWav;

// The tone fits the block exactly: 24000 / 1875 is 12.8 samples a period, so 128 samples hold ten
// whole periods.
constexpr char ToneAndSilence[] = "sample_rate = 24000\nblock_size = 128\nleft = tone 1875 70\nright = silence\n";

TEST(LockedBoard, LiveBlockNeverWaitsForARequestHoldingTheBoard) {
  TempFolder folder;
  LockedBoard board;
  ASSERT_TRUE(board.Load(folder.Write("p.OUT", ToneAndSilence)));
  std::array<float, BlockSize> in{}, outLeft{}, outRight{};
  in.fill(0.5f);
  // A value that neither the input nor silence could leave behind, so the zero checked below
  // proves that the refused call itself wrote the output.
  outLeft.fill(7.0f);
  board.WithBoard([&](Board&) {
    // The attempt needs a thread of its own, since this one holds the board until the lambda
    // returns.
    auto attempt = std::async(std::launch::async, [&] { return board.TryRunSamples(in.data(), in.data(), outLeft.data(), outRight.data(), BlockSize); });
    EXPECT_EQ(attempt.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "waited for the lock";
    EXPECT_FALSE(attempt.get());
    return 0;
  });
  EXPECT_EQ(outLeft[0], 0.0f) << "silence while held";
  // A refused block counts as late and not as run, so the two counters stay apart: 1 late, 0 run.
  EXPECT_EQ(board.LateBlocks(), 1);
  EXPECT_EQ(board.Blocks(), 0);

  // Free again: live input goes through.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(board.TryRunSamples(in.data(), nullptr, outLeft.data(), nullptr, BlockSize));
  // Each call overwrites outLeft, so this sample comes from the third block; the constant 0.5
  // comes through at its own level.
  EXPECT_NEAR(outLeft[100], 0.5f, 1e-4f);
  EXPECT_EQ(board.Blocks(), 3);
  // The count read without the lock and the board's own count agree, so the refused block never
  // reached the board.
  EXPECT_EQ(board.WithBoard([](Board& board) { return board.BlocksRun(); }), 3);
}

TEST(LockedBoard, MonotonicClockRunsTheProgramUntilStopped) {
  TempFolder folder;
  LockedBoard board;
  ASSERT_TRUE(board.Load(folder.Write("p.OUT", ToneAndSilence)));
  MonotonicBlockClock clock;
  clock.Start(board);
  // The deadline turns a clock that never ticks into a failed count below instead of an endless
  // loop.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (board.Blocks() < 10 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  clock.Stop();
  // Read only after Stop, so that blocks run while stopping are already counted. At 128 / 24000 s,
  // or about 5.3 ms a block, the 30 ms pause below would show some five more blocks from a clock
  // still running.
  const auto blocks = board.Blocks();
  EXPECT_GE(blocks, 10);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(board.Blocks(), blocks) << "ran after Stop";
  // The tone reached the engine.
  const auto input = board.WithBoard([](Board& board) { return board.Reply(CmdReadInputMagnitudes); });
  // Must end the test on failure, as the next line indexes into the reply.
  ASSERT_EQ(input.size(), 256u);
  EXPECT_GT(testing::Value(input[9]), 1.0f);
}

TEST(LockedBoard, ReloadStartsEveryClientsExchangeAfresh) {
  TempFolder folder;
  LockedBoard board;
  const auto file = folder.Write("p.OUT", ToneAndSilence);
  ASSERT_TRUE(board.Load(file));
  // Lives outside the board and so outlasts the reload: the same client has 8 reply bytes before
  // it and 0 after, without being reset itself.
  Exchange client;
  board.WithBoard([&](Board& board) { client.Transmit(board, CmdReadAttackRelease, 0); return 0; });
  EXPECT_EQ(board.WithBoard([&](Board& board) { return client.ReplyBytes(board, CmdReadAttackRelease); }), 8);
  ASSERT_TRUE(board.Load(file));
  EXPECT_EQ(board.WithBoard([&](Board& board) { return client.ReplyBytes(board, CmdReadAttackRelease); }), 0);
  EXPECT_FALSE(board.Load(folder.path() / "missing.OUT"));
  // A failed load still records the path it was asked for, replacing that of the program loaded
  // before.
  EXPECT_EQ(board.ProgramFile(), folder.path() / "missing.OUT");
}

// Output of `blocks` blocks of the program's stimuli, both ears.
std::vector<float> RunBlocks(LockedBoard& board, int blocks) {
  std::vector<float> out;
  std::array<float, BlockSize> left{}, right{};
  for (int i = 0; i < blocks; ++i) {
    // Null inputs select the program's stimuli. Nobody else holds the board here, so every block
    // has to run; a refused one would put silence into the comparison.
    EXPECT_TRUE(board.TryRunSamples(nullptr, nullptr, left.data(), right.data(), BlockSize));
    out.insert(out.end(), left.begin(), left.end());
    out.insert(out.end(), right.begin(), right.end());
  }
  return out;
}

// Loading the same file again (made once, then reused while unchanged)
// plays exactly what a fresh load of the file as it is now plays: from the
// start of each stimulus, with the engine started afresh; a change to the
// file or to a sound file it names is seen.
TEST(LockedBoard, ReloadPlaysWhatAFreshLoadPlays) {
  const std::string noises = "sample_rate = 24000\nblock_size = 128\nleft = pink_noise 65\nright = speech_noise 60\n";
  const std::string withWav = "sample_rate = 24000\nblock_size = 128\nleft = wav s.wav\nright = tone 1875 70\n";
  struct Case {
    const char* name;
    std::string program;
    // A plain function pointer, so the lambdas below can capture nothing and get the folder as
    // their argument.
    void (*change)(const TempFolder&);
  };
  const Case cases[] = {
      {"unchanged noises", noises, [](const TempFolder&) {}},
      {"unchanged sound file", withWav, [](const TempFolder&) {}},
      {"program file rewritten", noises, [](const TempFolder& f) {
         f.Write("p.OUT", "sample_rate = 24000\nblock_size = 128\nleft = pink_noise 70\nright = speech_noise 60\n");
       }},
      {"sound file rewritten", withWav, [](const TempFolder& f) {
         // Same name, new content: the program text stays as it was, so only a look at the sound
         // file itself can reveal the change.
         WriteStereoWav(f.path() / "s.wav", SampleRate, 30, 40);
       }},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const auto file = folder.Write("p.OUT", c.program);
    // Written before the load, because a program naming it needs it there; the noise cases simply
    // ignore it.
    WriteStereoWav(folder.path() / "s.wav", SampleRate, 10, 20);
    LockedBoard board;
    ASSERT_TRUE(board.Load(file)) << c.name;
    board.WithBoard([](Board& board) {
      // Settings that a fresh load would not have, so a reload that kept the old engine would play
      // differently.
      board.Program(testing::Words({.highDb = -6.0, .kneeDbSpl = 40.0, .attack = 2, .release = 5}));
      return 0;
    });
    // Moves the stimuli and the engine's state 50 blocks on, so that a reload failing to rewind
    // either shows up.
    RunBlocks(board, 50);
    c.change(folder);
    ASSERT_TRUE(board.Load(file)) << c.name;
    const auto reloaded = RunBlocks(board, 300);

    // Loaded after the change, from the same folder, so it gives the reference for the files as
    // they are now.
    LockedBoard fresh;
    ASSERT_TRUE(fresh.Load(file)) << c.name;
    EXPECT_EQ(reloaded, RunBlocks(fresh, 300)) << c.name;
  }
}

}  // namespace
}  // namespace varnholt::board::server
