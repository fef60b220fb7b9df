// SPDX-License-Identifier: GPL-3.0-or-later
// A board another user started, at the socket VARNHOLT_BOARD_SOCKET names:
// its server refuses us, and varnholt says whose board it is. Needs root, to
// start that server as user nobody.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/cli/program_run.h"
#include "tests/support/temporary_folder.h"

extern char** environ;

namespace varnholt::cli::test {
namespace {

using namespace std::chrono_literals;

TEST(OtherUsersBoard, IsSaidToBeTheirsAndToRefuseUs) {
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root and user nobody";
  const uid_t uid = nobody->pw_uid;
  test_support::TemporaryFolder folder;
  std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
  const auto theirs = folder / "theirs";
  std::filesystem::create_directory(theirs);
  ASSERT_EQ(::chown(theirs.c_str(), uid, static_cast<gid_t>(-1)), 0);
  ASSERT_EQ(::chmod(theirs.c_str(), 0700), 0);
  const auto socket = theirs / "board.sock";

  std::vector<std::string> args{"runuser", "-u", "nobody", "--", VARNHOLT_BOARD_SERVER,
                                "--socket", socket.string(), "--idle-exit", "0"};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = (folder / "server.log").string();
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawnp(&pid, "runuser", &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!std::filesystem::exists(socket) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);

  ::setenv("VARNHOLT_BOARD_SOCKET", socket.c_str(), 1);
  const ProgramRun run = RunVarnholt({"board", "status"});
  ::unsetenv("VARNHOLT_BOARD_SOCKET");
  ::kill(pid, SIGTERM);  // runuser passes it on to the server
  int status = 0;
  ::waitpid(pid, &status, 0);

  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "varnholt: the board server at " + socket.string() + " belongs to user nobody (user id " +
                         std::to_string(uid) + ") and refused us: a board serves only the user who started it\n")
      << test_support::FileBytes(log);
}

}  // namespace
}  // namespace varnholt::cli::test
