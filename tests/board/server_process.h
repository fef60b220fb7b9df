// SPDX-License-Identifier: GPL-3.0-or-later
// A real board server process for a test: started in the foreground on a
// private socket, its standard error kept in a log file, ended (SIGTERM,
// then SIGKILL) and reaped when the test is done.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "board/client/board_connection.h"
#include "board/wire/ready_signal.h"

extern char** environ;

namespace varnholt::board::testing {

class ServerProcess {
 public:
  // Starts varnholt-board with `--socket socket --idle-exit 0` and `extra`,
  // and waits until it answers (unless `waitForSocket` is false). A
  // `readyFd` is handed to it as its --ready-fd.
  explicit ServerProcess(const std::filesystem::path& socket, std::vector<std::string> extra = {},
                         bool waitForSocket = true, int readyFd = -1)
      : socket_(socket), log_(socket.parent_path().parent_path() / (socket.parent_path().filename().string() + ".log")) {
    std::vector<std::string> args{VARNHOLT_BOARD_SERVER, "--socket", socket.string(), "--idle-exit", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    constexpr int ServerReadyFd = STDERR_FILENO + 1;
    if (readyFd >= 0) args.insert(args.end(), {wire::ReadyFdOption, std::to_string(ServerReadyFd)});
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (readyFd >= 0) posix_spawn_file_actions_adddup2(&actions, readyFd, ServerReadyFd);
    // Nothing of the test runner's (its output pipes) stays open in the server.
    posix_spawn_file_actions_addclosefrom_np(&actions, ServerReadyFd + (readyFd >= 0 ? 1 : 0));
    const int failed = posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start " + args[0]);
    if (waitForSocket && !Connect(std::chrono::seconds(10))) {
      Stop();
      throw std::runtime_error("the server did not answer");
    }
  }
  ~ServerProcess() { Stop(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  pid_t Pid() const { return pid_; }
  const std::filesystem::path& LogFile() const { return log_; }

  // A new connection, retried until the deadline.
  std::optional<client::BoardConnection> Connect(std::chrono::milliseconds deadline = std::chrono::seconds(2)) const {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (true) {
      std::string error;
      if (auto connection = client::BoardConnection::Connect(socket_, error)) return connection;
      if (std::chrono::steady_clock::now() >= until) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Waits for the process to end; true (and the exit status kept) when it did.
  bool WaitForExit(std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (pid_ > 0) {
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        status_ = status;
        return true;
      }
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // The exit status of an ended process (as waitpid gives it).
  int Status() const { return status_; }

 private:
  // Ends the process (SIGTERM, then SIGKILL) and reaps it.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    if (!WaitForExit(std::chrono::seconds(3))) {
      ::kill(pid_, SIGKILL);
      WaitForExit(std::chrono::seconds(3));
    }
  }

  std::filesystem::path socket_, log_;
  pid_t pid_ = -1;
  int status_ = 0;
};

}  // namespace varnholt::board::testing
