// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt board start | stop | status on a private socket.
#include <signal.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/cli/program_run.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::cli::test {
namespace {

using test_support::TemporaryFolder;

class BoardCommand : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("VARNHOLT_BOARD_SOCKET", (folder_.path() / "run" / "board.sock").c_str(), 1); }
  void TearDown() override {
    RunVarnholt({"board", "stop"});
    ::unsetenv("VARNHOLT_BOARD_SOCKET");
  }
  static nlohmann::json Status() {
    const auto run = RunVarnholt({"board", "status", "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    return nlohmann::json::parse(run.out);
  }

  TemporaryFolder folder_;
};

TEST_F(BoardCommand, WithoutAServerStatusAndStopSayNoneRuns) {
  for (const char* command : {"status", "stop"}) {
    const auto run = RunVarnholt({"board", command});
    EXPECT_EQ(run.status, 1) << command;
    EXPECT_EQ(run.err, "varnholt: no board is running at " + (folder_.path() / "run" / "board.sock").string() +
                           " (start the window or `varnholt board start`)\n")
        << command;
  }
}

TEST_F(BoardCommand, StartStatusStop) {
  const auto program = folder_.Write("p.OUT", "sample_rate = 24000\nblock_size = 128\nleft = silence\nright = silence\n");
  // The run collects standard output to its end: a server that kept the
  // pipe open would hold it here.
  const auto start = RunVarnholt({"board", "start", "--program", program.string(), "--idle-exit", "30"});
  ASSERT_EQ(start.status, 0) << start.err;
  const auto status = Status();
  for (const char* key : {"pid", "socket", "program", "loaded", "programmed", "muted", "unity", "clients", "uptime_s",
                          "blocks", "late_blocks"}) {
    EXPECT_TRUE(status.contains(key)) << key;
  }
  EXPECT_EQ(status["program"], program.string());
  EXPECT_EQ(status["loaded"], true);
  EXPECT_EQ(status["programmed"], false);
  EXPECT_EQ(status["clients"], 0);
  const int pid = status["pid"];

  const auto again = RunVarnholt({"board", "start"});
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("already running (pid " + std::to_string(pid)), std::string::npos) << again.out;
  EXPECT_EQ(Status()["pid"], pid);

  const auto text = RunVarnholt({"board", "status"});
  EXPECT_NE(text.out.find("loaded: true\n"), std::string::npos) << text.out;

  const auto stop = RunVarnholt({"board", "stop"});
  EXPECT_EQ(stop.status, 0) << stop.err;
  EXPECT_EQ(RunVarnholt({"board", "status"}).status, 1);
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "run" / "board.sock"));
}

TEST_F(BoardCommand, BadStartsChangeNothing) {
  const struct {
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {{"board", "start", "--program", (folder_.path() / "missing.OUT").string()}, 1},
      {{"board", "start", "--idle-exit", "-1"}, 2},
      {{"board", "start", "--idle-exit", "soon"}, 2},
      {{"board", "start", "--idle-exit", "31536001"}, 2},
      {{"board", "start", "--idle-exit", "4294967306"}, 2},
      {{"board"}, 2},
      {{"board", "restart"}, 2},
  };
  for (const auto& c : cases) {
    const auto run = RunVarnholt(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments.back() << ": " << run.err;
  }
  EXPECT_EQ(RunVarnholt({"board", "status"}).status, 1) << "no server was started";
}

// Something other than a socket at the socket's path is named at once,
// without starting a server that cannot listen there, and left as it is.
TEST_F(BoardCommand, SomethingNotASocketAtTheSocketPathIsNamed) {
  const auto socket = folder_.path() / "run" / "board.sock";
  const struct {
    const char* what;
    void (*make)(const std::filesystem::path&);
  } cases[] = {
      {"a regular file", [](const std::filesystem::path& path) { std::ofstream(path) << "x"; }},
      {"a folder", [](const std::filesystem::path& path) { std::filesystem::create_directory(path); }},
      {"a symbolic link", [](const std::filesystem::path& path) { std::filesystem::create_symlink("elsewhere", path); }},
  };
  for (const auto& c : cases) {
    std::filesystem::create_directories(socket.parent_path());
    std::filesystem::permissions(socket.parent_path(), std::filesystem::perms::owner_all);
    c.make(socket);
    const auto run = RunVarnholt({"board", "start"});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, "varnholt: " + socket.string() + " is " + c.what +
                           ", not the board's socket (remove it, or name another socket in VARNHOLT_BOARD_SOCKET)\n");
    EXPECT_TRUE(std::filesystem::is_symlink(socket) || std::filesystem::exists(socket)) << c.what;
    std::filesystem::remove_all(socket.parent_path());
  }
}

TEST_F(BoardCommand, StatusShowsAnyProgramPathAsOneLineAndAsJson) {
  const auto program = folder_.Write("p\nloaded: false\xff.OUT",
                                     "sample_rate = 24000\nblock_size = 128\nleft = silence\nright = silence\n");
  ASSERT_EQ(RunVarnholt({"board", "start", "--program", program.string(), "--idle-exit", "30"}).status, 0);
  const auto text = RunVarnholt({"board", "status"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.find("\nloaded: false"), std::string::npos) << "no forged line:\n" << text.out;
  EXPECT_NE(text.out.find("program: " + folder_.path().string() + "/p\\nloaded: false\xff.OUT\n"), std::string::npos)
      << text.out;

  const auto json = RunVarnholt({"board", "status", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.err, "varnholt: bytes that are not UTF-8 in a path are shown as U+FFFD\n");
  EXPECT_EQ(nlohmann::json::parse(json.out)["program"], folder_.path().string() + "/p\nloaded: false\uFFFD.OUT");
}

}  // namespace
}  // namespace varnholt::cli::test
