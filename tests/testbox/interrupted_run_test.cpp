// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt testbox --device board on a real board server, disturbed:
// interrupted by a signal, the board's sound goes back as it was, the run's
// temporary folder goes, and the program ends with 128 + the signal's
// number; killed, the server puts the sound back itself; other clients
// (a second run among them) are refused while it runs, naming it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/cli/hac_fixture.h"
#include "tests/cli/program_run.h"
#include "tests/support/temporary_folder.h"

extern char** environ;

namespace varnholt::testbox::test {
namespace {

using cli::test::RunVarnholt;
using nlohmann::json;

json BoardStatus() { return json::parse(RunVarnholt({"board", "status", "--json"}).out); }

// The test box on the board, its temporary files under `temporary`, with the
// signals' default handling whatever this process has.
pid_t StartBoardRun(const std::filesystem::path& temporary, const std::vector<std::string>& extra = {}) {
  const std::string tmpdir = "TMPDIR=" + temporary.string();
  std::vector<char*> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::string_view(*variable).substr(0, 7) != "TMPDIR=") environment.push_back(*variable);
  }
  environment.push_back(const_cast<char*>(tmpdir.c_str()));
  environment.push_back(nullptr);
  std::string program = cli::test::VarnholtPath(), command = "testbox", device = "--device", board = "board";
  std::vector<std::string> more = extra;
  std::vector<char*> argv = {program.data(), command.data(), device.data(), board.data()};
  for (auto& argument : more) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  if (posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environment.data()) != 0) child = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

// How the board's status names a run of the test box.
std::string HolderOf(pid_t run) { return "varnholt testbox (pid " + std::to_string(run) + ")"; }

// Waits (up to 10 s) until the board's status holds `holder`; false when
// it never did.
bool HeldBy(const std::string& holder) {
  for (int wait = 0; wait < 200; ++wait) {
    const json status = BoardStatus();
    if (status.value("held_by", "") == holder) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class InterruptedBoardRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("VARNHOLT_BOARD_SOCKET", (folder_ / "board.sock").c_str(), 1);
    std::filesystem::create_directory(temporary_);
  }
  void TearDown() override {
    RunVarnholt({"board", "stop"});
    ::unsetenv("VARNHOLT_BOARD_SOCKET");
  }

  test_support::TemporaryFolder folder_;
  const std::filesystem::path temporary_ = folder_ / "tmp";
};

TEST_F(InterruptedBoardRun, PutsTheSoundBackAndLeavesNoFolder) {
  ASSERT_EQ(RunVarnholt({"board", "start", "--idle-exit", "120"}).status, 0);
  const json before = BoardStatus();
  struct Case {
    int signal;
    int status;
  };
  for (const Case c : {Case{SIGINT, 130}, Case{SIGTERM, 143}, Case{SIGHUP, 129}}) {
    SCOPED_TRACE(c.signal);
    const pid_t child = StartBoardRun(temporary_);
    ASSERT_GT(child, 0);
    // Waits until the board plays the test signal.
    bool playing = false;
    for (int wait = 0; wait < 200 && !playing; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      playing = BoardStatus()["input"].get<std::string>().starts_with(temporary_.string());
    }
    ::kill(child, c.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(playing) << "the board never played the test signal";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    const json after = BoardStatus();
    EXPECT_EQ(after["input"], before["input"]);
    EXPECT_EQ(after["output"], before["output"]);
    EXPECT_TRUE(std::filesystem::is_empty(temporary_));
  }
}

TEST_F(InterruptedBoardRun, OtherClientsAreRefusedWhileItRunsNamingIt) {
  ASSERT_EQ(RunVarnholt({"board", "start", "--idle-exit", "120"}).status, 0);
  const auto hac = folder_ / "fitting.HAC";
  cli::test::EveryBand("10", "60", "20").Write(hac);
  const pid_t run = StartBoardRun(temporary_, {hac.string()});
  ASSERT_GT(run, 0);
  const bool held = HeldBy(HolderOf(run));
  const auto theirs = folder_ / "theirs.wav";
  const std::vector<std::vector<std::string>> others = {
      {"unity"},
      {"mute"},
      {"program", hac.string()},
      {"board", "sound", "--input", "program"},
      {"board", "sound", "--output", theirs.string()},
      {"testbox", "--device", "board"},
  };
  for (const auto& other : others) {
    SCOPED_TRACE(other.front());
    const auto refused = RunVarnholt(other);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("held by " + HolderOf(run)), std::string::npos) << refused.err;
  }
  int status = 0;
  ASSERT_EQ(::waitpid(run, &status, 0), run);
  ASSERT_TRUE(held) << "the run never held the board";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run went undisturbed";
  const json after = BoardStatus();
  EXPECT_FALSE(after.contains("held_by"));
  EXPECT_EQ(after["input"], "program");
  EXPECT_EQ(after["output"], "none");
  EXPECT_EQ(after["programmed"], true);
  EXPECT_EQ(after["muted"], false);
  EXPECT_EQ(after["unity"], false);
  EXPECT_FALSE(std::filesystem::exists(theirs));
}

TEST_F(InterruptedBoardRun, AKilledRunLeavesTheBoardAsItWas) {
  ASSERT_EQ(RunVarnholt({"board", "start", "--idle-exit", "120"}).status, 0);
  const pid_t killed = StartBoardRun(temporary_);
  ASSERT_GT(killed, 0);
  const bool held = HeldBy(HolderOf(killed));
  ::kill(killed, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(killed, &status, 0), killed);
  ASSERT_TRUE(held) << "the run never held the board";
  ASSERT_TRUE(HeldBy("")) << "the server put the sound back";
  const json after = BoardStatus();
  EXPECT_EQ(after["input"], "program");
  EXPECT_EQ(after["output"], "none");
  EXPECT_EQ(after["recording"]["state"], "done") << "the recording is closed";

  // The next run starts from the board as it was, and puts that back.
  const pid_t next = StartBoardRun(temporary_);
  ASSERT_GT(next, 0);
  const bool nextHeld = HeldBy(HolderOf(next));
  ::kill(next, SIGINT);
  ASSERT_EQ(::waitpid(next, &status, 0), next);
  ASSERT_TRUE(nextHeld);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130);
  EXPECT_EQ(BoardStatus()["input"], "program");
}

}  // namespace
}  // namespace varnholt::testbox::test
