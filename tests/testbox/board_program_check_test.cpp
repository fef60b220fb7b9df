// SPDX-License-Identifier: GPL-3.0-or-later
// The board run's check that the board holds the fitting it programmed, on a
// real board server: another program, a mute or unity sent before the run
// held the board fail the run at once, and the board's sound goes back.
#include <gtest/gtest.h>

#include <bit>
#include <stdexcept>

#include "board/wire/socket_path.h"
#include "testbox/board_device.h"
#include "testbox/board_program_check.h"
#include "tests/cli/program_run.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::testbox::test {
namespace {

using board::client::BoardConnection;
using cli::test::RunVarnholt;

ParamBlock Flat(float gain) {
  ParamBlock block{};
  block.fill(std::bit_cast<std::uint32_t>(gain));
  block[AttackWord] = 2;
  block[ReleaseWord] = 20;
  return block;
}

class BoardProgramCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("VARNHOLT_BOARD_SOCKET", (folder_ / "board.sock").c_str(), 1);
    ASSERT_EQ(RunVarnholt({"board", "start", "--idle-exit", "60"}).status, 0);
    std::string error;
    auto connection = BoardConnection::Connect(board::wire::BoardSocketPath(), error);
    ASSERT_TRUE(connection) << error;
    board_.emplace(std::move(*connection));
  }
  void TearDown() override {
    board_.reset();
    RunVarnholt({"board", "stop"});
    ::unsetenv("VARNHOLT_BOARD_SOCKET");
  }
  void Program(const ParamBlock& block) {
    board_->Put(reinterpret_cast<const std::int32_t*>(block.data()), ParamBlockWords);
    ASSERT_EQ(board_->Transmit(CmdProgram, ProgramPayloadBytes), 0);
  }

  test_support::TemporaryFolder folder_;
  std::optional<BoardConnection> board_;
};

TEST_F(BoardProgramCheck, SaysWhatDiffersFromTheBlockProgrammed) {
  const ParamBlock ours = Flat(0.5f);
  ParamBlock otherKnee = ours, otherTime = ours;
  otherKnee[KneeWord(Ear::Right, 15)] = std::bit_cast<std::uint32_t>(2.0f);
  otherTime[ReleaseWord] = 40;
  Program(ours);
  EXPECT_EQ(ProgramDifference(*board_, ours), "");
  EXPECT_EQ(ProgramDifference(*board_, Flat(0.25f)), "its gains differ");
  EXPECT_EQ(ProgramDifference(*board_, otherKnee), "its knees differ");
  EXPECT_EQ(ProgramDifference(*board_, otherTime), "its attack or release time differs");
  ASSERT_EQ(board_->Transmit(CmdUnityGain, 0), 0);
  EXPECT_EQ(ProgramDifference(*board_, ours), "the board is at unity gain");
  ASSERT_EQ(board_->Transmit(CmdMute, 0), 0);
  EXPECT_EQ(ProgramDifference(*board_, ours), "the board is muted");
}

TEST_F(BoardProgramCheck, ARunOnAnotherFittingFailsAtOnceAndPutsTheSoundBack) {
  Program(Flat(0.25f));
  BoardDevice device(*board_, Flat(0.5f));
  const EarSignals signals{std::vector<float>(2400, 0.0f), std::vector<float>(2400, 0.0f)};
  try {
    device.Play(signals, {});
    ADD_FAILURE() << "the run went on";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("no longer holds the fitting this run programmed (its gains differ)"),
              std::string::npos)
        << error.what();
  }
  const auto status = board_->GetStatus();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->holder.empty());
  EXPECT_EQ(status->sound.input, "program");
  EXPECT_EQ(status->sound.output, "none");
}

}  // namespace
}  // namespace varnholt::testbox::test
