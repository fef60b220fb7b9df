// SPDX-License-Identifier: GPL-3.0-or-later
// A sound change held for one connection (a test run) on a real board
// server: the others are refused what would change the board, naming the
// holder; the holder's release, or its connection going (also while the
// server was stopped), puts the sound before back and closes the recording.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "board/client/board_connection.h"
#include "board/wire/messages.h"
#include "tests/board/board_test_support.h"
#include "tests/board/server_process.h"

namespace varnholt::board {
namespace {

using client::BoardConnection;
using testing::ServerProcess;
using testing::TempFolder;

constexpr char ToneProgram[] = "sample_rate = 24000\nblock_size = 128\nleft = tone 1875 70\nright = silence\n";
constexpr char Holder[] = "varnholt testbox (pid 12345)";

class SoundHoldTest : public ::testing::Test {
 protected:
  std::filesystem::path Socket() const { return folder_.path() / "run" / "board.sock"; }
  std::string ProgramFile() const { return folder_.Write("p.OUT", ToneProgram).string(); }
  std::string Recording(const std::string& name = "held.wav") const { return (folder_.path() / name).string(); }

  TempFolder folder_;
};

// The status once `done` holds of it, within 3 s.
template <typename Done>
std::optional<wire::Status> StatusOnce(BoardConnection& board, Done done) {
  for (int tries = 0; tries < 300; ++tries) {
    auto status = board.GetStatus();
    if (!status || done(*status)) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return board.GetStatus();
}

TEST_F(SoundHoldTest, OthersAreRefusedNamingTheHolderUntilItReleases) {
  ServerProcess server(Socket(), {"--program", ProgramFile()});
  auto holder = server.Connect();
  auto other = server.Connect();
  ASSERT_TRUE(holder && other);
  ASSERT_EQ(holder->HoldSound({"program", Recording(), false}, Holder), "");
  EXPECT_EQ(other->HoldSound({"program", Recording("second.wav"), false}, "another run"),
            "the board is held by " + std::string(Holder) +
                " until its run ends (see `varnholt board status`); try again then")
      << "a second run is refused at once";

  const std::vector<std::int32_t> block(ParamBlockWords, 0);
  struct Call {
    const char* what;
    std::function<std::optional<std::int32_t>()> call;
  };
  const Call refused[] = {
      {"unity", [&] { return other->Transmit(CmdUnityGain, 0); }},
      {"mute", [&] { return other->Transmit(CmdMute, 0); }},
      {"program", [&] { other->Put(block.data(), ParamBlockWords); return other->Transmit(CmdProgram, ProgramPayloadBytes); }},
      {"initialize", [&] { return other->Initialize(ProgramFile()); }},
      {"close", [&] { return other->Close(); }},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), -1);
    EXPECT_NE(other->Refusal().find(Holder), std::string::npos) << other->Refusal();
  }
  const auto sound = other->Sound({"program", Recording("other.wav"), false});
  ASSERT_TRUE(sound);
  EXPECT_NE(sound->find(Holder), std::string::npos) << *sound;
  EXPECT_EQ(other->Transmit(CmdReadKnees, 0), 0) << "reads pass";
  EXPECT_TRUE(other->Refusal().empty());

  const auto held = other->GetStatus();
  ASSERT_TRUE(held);
  EXPECT_EQ(held->holder, Holder);
  EXPECT_TRUE(held->loaded);
  EXPECT_FALSE(held->programmed || held->muted || held->unity) << "nothing of the others reached the board";
  EXPECT_EQ(held->sound.recordingFile, Recording());
  EXPECT_FALSE(std::filesystem::exists(Recording("other.wav")));
  EXPECT_EQ(holder->Transmit(CmdMute, 0), 0) << "the holder's own commands pass";

  EXPECT_EQ(holder->ReleaseSound(), "");
  const auto after = other->GetStatus();
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->holder.empty());
  EXPECT_EQ(after->sound.output, "none");
  EXPECT_EQ(after->sound.recordingState, "done");
  EXPECT_TRUE(std::filesystem::exists(Recording()));
  EXPECT_EQ(other->Transmit(CmdUnityGain, 0), 0);
  EXPECT_EQ(holder->ReleaseSound(), "this connection holds no sound");
}

TEST_F(SoundHoldTest, AnotherClientsRecordingIsNeverEnded) {
  ServerProcess server(Socket(), {"--program", ProgramFile()});
  auto recorder = server.Connect();
  auto run = server.Connect();
  ASSERT_TRUE(recorder && run);
  ASSERT_EQ(recorder->Sound({"program", Recording("theirs.wav"), false}), "");
  const auto refused = run->HoldSound({"program", Recording(), false}, Holder);
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->find("recording to " + Recording("theirs.wav")), std::string::npos) << *refused;
  const auto status = run->GetStatus();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->sound.recordingState, "recording");
  EXPECT_EQ(status->sound.recordingFile, Recording("theirs.wav"));
  EXPECT_TRUE(status->holder.empty());
}

TEST_F(SoundHoldTest, ASoundThatCannotComeBackGivesWayToTheProgramsStimuli) {
  ServerProcess server(Socket(), {"--program", ProgramFile()});
  auto holder = server.Connect();
  ASSERT_TRUE(holder);
  const auto input = folder_.path() / "in.wav";
  testing::WriteStereoWav(input, 24000, 8, 8);
  ASSERT_EQ(holder->Sound({input.string(), "none", false}), "");
  ASSERT_EQ(holder->HoldSound({"program", Recording(), false}, Holder), "");
  std::filesystem::remove(input);
  const auto release = holder->ReleaseSound();
  ASSERT_TRUE(release);
  EXPECT_NE(release->find("in.wav"), std::string::npos) << *release;
  const auto back = StatusOnce(*holder, [](const wire::Status& s) { return s.holder.empty(); });
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->holder.empty());
  EXPECT_EQ(back->sound.input, "program");
  EXPECT_EQ(back->sound.output, "none") << "the run's recording ended all the same";
  EXPECT_EQ(back->sound.recordingState, "done");
}

// The holder goes without a word: its connection closes (a killed process),
// also while the server was stopped and only sees it once continued.
TEST_F(SoundHoldTest, AHolderThatGoesGetsTheSoundBackAndItsRecordingClosed) {
  for (const bool serverStopped : {false, true}) {
    SCOPED_TRACE(serverStopped ? "server stopped meanwhile" : "server running");
    ServerProcess server(Socket(), {"--program", ProgramFile()});
    auto watcher = server.Connect();
    ASSERT_TRUE(watcher);
    {
      auto holder = server.Connect();
      ASSERT_TRUE(holder);
      ASSERT_EQ(holder->HoldSound({"program", Recording(), false}, Holder), "");
      if (serverStopped) ::kill(server.Pid(), SIGSTOP);
    }
    if (serverStopped) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      ::kill(server.Pid(), SIGCONT);
    }
    const auto back = StatusOnce(*watcher, [](const wire::Status& s) { return s.holder.empty(); });
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->holder.empty());
    EXPECT_EQ(back->sound.input, "program");
    EXPECT_EQ(back->sound.output, "none");
    EXPECT_EQ(back->sound.recordingState, "done");
    const auto bytes = back->sound.recordingBytes;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(watcher->GetStatus()->sound.recordingBytes, bytes) << "the recording no longer grows";
    EXPECT_EQ(watcher->HoldSound({"program", "none", false}, "the next run"), "") << "the board is free again";
    std::filesystem::remove(Recording());
  }
}

}  // namespace
}  // namespace varnholt::board
