// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt program, mute, unity, read and watch against a real board server
// on a private socket.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "tables/ear_table.h"
#include "tests/board/server_process.h"
#include "tests/cli/hac_fixture.h"
#include "tests/cli/program_run.h"
#include "tests/support/temporary_folder.h"

extern char** environ;

namespace varnholt::cli::test {
namespace {

using board::testing::ServerProcess;
using test_support::TemporaryFolder;
using namespace std::chrono_literals;

std::string NoBoard(const std::filesystem::path& socket) {
  return "varnholt: no board is running at " + socket.string() + " (start the window or `varnholt board start`)\n";
}
// A steady tone in the left ear, silence in the right.
const std::string ToneProgram = "sample_rate = 24000\nblock_size = 128\nleft = tone 1000 70\nright = silence\n";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class RunningBoard : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("VARNHOLT_BOARD_SOCKET", socket_.c_str(), 1); }
  void TearDown() override { ::unsetenv("VARNHOLT_BOARD_SOCKET"); }

  // A server on the test's socket, with `programText` as its DSP program
  // file (none loaded when empty).
  std::unique_ptr<ServerProcess> StartServer(const std::string& programText = ToneProgram) {
    std::vector<std::string> extra;
    if (!programText.empty()) extra = {"--program", folder_.Write("board.OUT", programText).string()};
    return std::make_unique<ServerProcess>(socket_, extra);
  }

  std::string WriteFitting(const HacFixture& fixture) {
    const auto file = folder_ / "fitting.HAC";
    fixture.Write(file);
    return file.string();
  }

  TemporaryFolder folder_;
  std::filesystem::path socket_ = folder_ / "run" / "board.sock";
};

TEST_F(RunningBoard, WithoutAServerEveryCommandSaysNoneRuns) {
  const std::string fitting = WriteFitting(HacFixture());
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"program", fitting}, {"mute"}, {"unity"}, {"read", "gains"}, {"watch", "--count", "1"}}) {
    const ProgramRun run = RunVarnholt(arguments);
    EXPECT_EQ(run.status, 1) << arguments[0];
    EXPECT_EQ(run.err, NoBoard(socket_)) << arguments[0];
    EXPECT_EQ(run.out, "") << arguments[0];
  }
  // Nothing was started on the way.
  EXPECT_FALSE(std::filesystem::exists(socket_));
}

TEST_F(RunningBoard, WrongCommandLinesAreUsageErrors) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"read", "volume"},
           {"read", "gains", "--format", "xml"},
           {"read", "inputs", "--calibration", "loud"},
           {"read"},
           {"watch", "--rate", "0"},
           {"watch", "--rate", "51"},
           {"watch", "--count", "0"},
           {"watch", "--rate", "4294967297"},
           {"read", "inputs", "--calibration", "4294967396"},
           {"mute", "now"},
           {"program"}}) {
    const ProgramRun run = RunVarnholt(arguments);
    EXPECT_EQ(run.status, 2) << arguments[0] << " " << (arguments.size() > 1 ? arguments[1] : "");
    EXPECT_NE(run.err.find("Try 'varnholt --help'."), std::string::npos) << run.err;
  }
}

TEST_F(RunningBoard, ProgramThenEachReadShowsTheFitting) {
  const auto server = StartServer();
  const std::string fitting = WriteFitting(HacFixture()
                                               .Set(Side::Left, 1, HighGainRow, "6")
                                               .Set(Side::Both, 2, LowGainRow, "20")
                                               .Set(Side::Left, 1, KneeRow, "-40")
                                               .Times("7", "40"));
  const ProgramRun program = RunVarnholt({"program", fitting, "--calibration", "100"});
  ASSERT_EQ(program.status, 0) << program.err;
  EXPECT_EQ(program.out, "");

  auto connection = server->Connect();
  ASSERT_TRUE(connection);
  const auto status = connection->GetStatus();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->programmed);

  // The window's report texts, lines ended by LF.
  const ProgramRun gains = RunVarnholt({"read", "gains"});
  ASSERT_EQ(gains.status, 0) << gains.err;
  const auto lines = Lines(gains.out);
  ASSERT_EQ(lines.size(), 34u) << gains.out;
  EXPECT_EQ(lines[0], "HIGH VALUES: ");
  EXPECT_EQ(lines[1], "  1:  6.00dB = X   1.9953           1:  0.00dB = X   1.0000");
  EXPECT_EQ(lines[17], "LOW VALUES: ");
  EXPECT_EQ(lines[19], "  2:  20.00dB = X  10.0000           2:  20.00dB = X  10.0000");
  EXPECT_EQ(gains.out.find('\r'), std::string::npos);

  const ProgramRun times = RunVarnholt({"read", "attack-release"});
  EXPECT_EQ(times.out, "Attack Time: 7\nRelease Time: 40\n");

  // The numbers for scripts.
  const ProgramRun timesJson = RunVarnholt({"read", "attack-release", "--format", "json"});
  EXPECT_EQ(nlohmann::json::parse(timesJson.out), (nlohmann::json{{"attack", 7}, {"release", 40}}));
  EXPECT_EQ(RunVarnholt({"read", "attack-release", "--format", "csv"}).out, "attack,release\n7,40\n");

  const auto knees = nlohmann::json::parse(RunVarnholt({"read", "knees", "--format", "json"}).out);
  ASSERT_EQ(knees["left"]["knee_db"].size(), 16u);
  EXPECT_DOUBLE_EQ(knees["left"]["knee_db"][0].get<double>(), 60.0);   // -40 + 100
  EXPECT_DOUBLE_EQ(knees["right"]["knee_db"][0].get<double>(), 100.0);  // empty + 100

  const auto gainRows = Lines(RunVarnholt({"read", "gains", "--format", "csv"}).out);
  ASSERT_EQ(gainRows.size(), 17u);
  EXPECT_EQ(gainRows[0], "band,left_high_db,right_high_db,left_low_db,right_low_db");
  EXPECT_EQ(gainRows[1], "1,6,0,0,0");
  EXPECT_EQ(gainRows[2], "2,0,0,20,20");
}

TEST_F(RunningBoard, InputsShowTheToneInItsBinOnTheCalibratedScale) {
  const auto server = StartServer();
  std::this_thread::sleep_for(100ms);  // a few blocks of the tone
  const auto inputs = nlohmann::json::parse(RunVarnholt({"read", "inputs", "--format", "json"}).out);
  ASSERT_EQ(inputs["frequency_hz"].size(), 64u);
  EXPECT_DOUBLE_EQ(inputs["frequency_hz"][0].get<double>(), 187.5);
  // 1000 Hz lies between bins 5 and 6; its level there is near the tone's 70 dB SPL.
  const double near = std::max(inputs["left"]["input_db"][4].get<double>(), inputs["left"]["input_db"][5].get<double>());
  EXPECT_GT(near, 60.0);
  EXPECT_LT(near, 75.0);
  // The silent ear has no magnitude: the report's "Error".
  EXPECT_TRUE(inputs["right"]["input_db"][40].is_null()) << inputs["right"]["input_db"].dump();

  // Another calibration moves every level by the difference.
  const auto shifted = nlohmann::json::parse(RunVarnholt({"read", "inputs", "--format", "json", "--calibration", "90"}).out);
  EXPECT_NEAR(shifted["left"]["input_db"][0].get<double>() - inputs["left"]["input_db"][0].get<double>(), 10.0, 3.0);
}

TEST_F(RunningBoard, MuteAndUnityReachTheBoard) {
  const auto server = StartServer();
  auto connection = server->Connect();
  ASSERT_TRUE(connection);
  ASSERT_EQ(RunVarnholt({"mute"}).status, 0);
  auto status = connection->GetStatus();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->muted);
  EXPECT_FALSE(status->unity);
  ASSERT_EQ(RunVarnholt({"unity"}).status, 0);
  status = connection->GetStatus();
  ASSERT_TRUE(status);
  EXPECT_FALSE(status->muted);
  EXPECT_TRUE(status->unity);
  EXPECT_TRUE(status->loaded) << "a command never reloads or closes the board";
}

TEST_F(RunningBoard, ABoardWithoutItsProgramIsAFailureNotAnEmptyReport) {
  const auto server = StartServer("");
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"program", WriteFitting(HacFixture())}, {"mute"}, {"read", "knees"}}) {
    const ProgramRun run = RunVarnholt(arguments);
    EXPECT_EQ(run.status, 1) << arguments[0];
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("no DSP program loaded"), std::string::npos) << run.err;
  }
}

// varnholt running in the background, its standard output on a pipe the
// test reads.
class BackgroundVarnholt {
 public:
  BackgroundVarnholt(std::vector<std::string> arguments, const std::filesystem::path& errors) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> words{VarnholtPath()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    reader_ = ends[0];
    if (failed != 0) throw std::runtime_error("cannot start varnholt");
  }
  ~BackgroundVarnholt() {
    CloseReader();
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // The next line, or "" when none came within 5 s.
  std::string ReadLine() {
    std::string line;
    const auto until = std::chrono::steady_clock::now() + 5s;
    char c = 0;
    while (std::chrono::steady_clock::now() < until) {
      pollfd ready{reader_, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      if (::read(reader_, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    return "";
  }
  void CloseReader() {
    if (reader_ >= 0) ::close(reader_);
    reader_ = -1;
  }
  pid_t Pid() const { return pid_; }
  // The exit status when the program ended by itself within 5 s; -1 otherwise.
  int Wait() {
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int reader_ = -1;
};

TEST_F(RunningBoard, AStoppedServerFailsAtTheDeadline) {
  const auto server = StartServer();
  ASSERT_EQ(::kill(server->Pid(), SIGSTOP), 0);
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"read", "gains"}, {"mute"}, {"watch", "--count", "1"}, {"board", "start"}}) {
    const ProgramRun run = RunVarnholt(arguments);
    EXPECT_EQ(run.status, 1) << arguments[0];
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find("did not answer within 1 s"), std::string::npos) << run.err;
  }
  ::kill(server->Pid(), SIGCONT);

  // Stopped in the middle of a read's 100 ms wait.
  const auto errors = folder_ / "read.err";
  BackgroundVarnholt read({"read", "tx-in-use"}, errors);
  std::this_thread::sleep_for(50ms);
  ASSERT_EQ(::kill(server->Pid(), SIGSTOP), 0);
  EXPECT_EQ(read.Wait(), 1);
  EXPECT_EQ(read.ReadLine(), "");
  const std::string error = test_support::FileBytes(errors);
  EXPECT_EQ(Lines(error).size(), 1u) << error;
  EXPECT_NE(error.find("did not answer within 1 s"), std::string::npos) << error;
  ::kill(server->Pid(), SIGCONT);
}

// 64 clients hold the board: the next command says the board is busy and
// how many hold it, and `board start` starts no second server.
TEST_F(RunningBoard, ABusyBoardIsSaidWithItsClients) {
  const auto server = StartServer();
  std::vector<board::client::BoardConnection> holders;
  for (int i = 0; i < 64; ++i) {
    auto holder = server->Connect();
    ASSERT_TRUE(holder) << i;
    holders.push_back(std::move(*holder));
  }
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"read", "gains"}, {"mute"}, {"board", "status"}, {"board", "start"}}) {
    const ProgramRun run = RunVarnholt(arguments);
    EXPECT_EQ(run.status, 1) << arguments[0];
    EXPECT_EQ(run.err, "varnholt: the board server at " + socket_.string() +
                           " is busy: it serves 64 clients, the most it takes\n");
  }
  holders.pop_back();
  const auto status = server->Connect()->GetStatus();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->pid, static_cast<std::uint32_t>(server->Pid()));
}

TEST_F(RunningBoard, WatchPrintsOneSnapshotPerLine) {
  const auto server = StartServer();
  ASSERT_EQ(RunVarnholt({"mute"}).status, 0);
  const ProgramRun run = RunVarnholt({"watch", "--rate", "50", "--count", "3"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u);
  std::int64_t previous = -1;
  for (const std::string& line : lines) {
    const auto snapshot = nlohmann::ordered_json::parse(line);
    std::vector<std::string> keys;
    for (const auto& [key, value] : snapshot.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"block", "muted", "unity", "programmed", "left", "right"}));
    EXPECT_GT(snapshot["block"].get<std::int64_t>(), previous);
    previous = snapshot["block"].get<std::int64_t>();
    EXPECT_EQ(snapshot["muted"], true);
    EXPECT_EQ(snapshot["programmed"], false);
    for (const char* ear : {"left", "right"}) {
      for (const char* row : {"input_db", "gain_db", "output_db"}) {
        ASSERT_EQ(snapshot[ear][row].size(), 16u) << ear << " " << row;
        for (const auto& value : snapshot[ear][row]) EXPECT_TRUE(value.is_number()) << ear << " " << row;
      }
    }
  }
}

TEST_F(RunningBoard, WatchEndsQuietlyOnInterruptOrAGoneReader) {
  const auto server = StartServer();
  const auto errors = folder_ / "watch.err";
  {
    BackgroundVarnholt watch({"watch", "--rate", "20"}, errors);
    ASSERT_NE(watch.ReadLine(), "");
    ::kill(watch.Pid(), SIGINT);
    EXPECT_EQ(watch.Wait(), 0);
    EXPECT_EQ(test_support::FileBytes(errors), "");
  }
  {
    BackgroundVarnholt watch({"watch", "--rate", "50"}, errors);
    ASSERT_NE(watch.ReadLine(), "");
    watch.CloseReader();
    EXPECT_EQ(watch.Wait(), 0);
    EXPECT_EQ(test_support::FileBytes(errors), "");
  }
  {
    // Standard output closed from the start.
    const ProgramRun run = RunProgram("/bin/sh", {"-c", "exec \"$0\" watch --count 2 >&-", VarnholtPath()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(RunningBoard, WatchSaysWhenTheServerEnds) {
  auto server = StartServer();
  const auto errors = folder_ / "watch.err";
  BackgroundVarnholt watch({"watch", "--rate", "5"}, errors);
  ASSERT_NE(watch.ReadLine(), "");
  server.reset();
  EXPECT_EQ(watch.Wait(), 1);
  EXPECT_EQ(test_support::FileBytes(errors), "varnholt: the board server closed the connection\n");
}

}  // namespace
}  // namespace varnholt::cli::test
