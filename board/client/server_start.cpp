// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/client/server_start.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "board/wire/ready_signal.h"
#include "board/wire/socket_path.h"

extern char** environ;

namespace varnholt::board::client {

namespace {

constexpr char ServerName[] = "varnholt-board";

// The server's end of the ready pipe is this descriptor.
constexpr int ServerReadyFd = STDERR_FILENO + 1;

bool Executable(const std::filesystem::path& path) { return ::access(path.c_str(), X_OK) == 0; }

// `fd` moved above the standard descriptors (close-on-exec), so that the
// child's redirections cannot overwrite it; -1 stays -1.
int AboveStandard(int fd) {
  if (fd < 0 || fd > ServerReadyFd) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, ServerReadyFd + 1);
  ::close(fd);
  return moved;
}

// Waits until the server said it listens (true), or its end of the pipe
// closed unwritten, or the deadline passed (false).
bool WaitUntilListening(int readEnd, std::chrono::steady_clock::time_point deadline) {
  while (true) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd fd{readEnd, POLLIN, 0};
    const int polled = ::poll(&fd, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    char byte = 0;
    const ssize_t got = ::read(readEnd, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    return got == 1 && byte == wire::ReadyByte;
  }
}

std::filesystem::path LogBeside(const std::filesystem::path& socket) { return socket.parent_path() / "board.log"; }

// The log file's descriptor, or -1 (then /dev/null is used), for what the
// server says before it opens the log itself (--log) and keeps it bounded.
int OpenLog(const std::filesystem::path& socket) {
  const auto log = LogBeside(socket);
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The pipe the server says on when it listens: its write end above the
// standard descriptors, both ends close-on-exec; none (errno set) when it
// cannot be made.
struct ReadyPipe {
  int readEnd = -1, writeEnd = -1;
};
std::optional<ReadyPipe> OpenReadyPipe() {
  int pipeFds[2] = {-1, -1};
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  const ReadyPipe pipe{pipeFds[0], AboveStandard(pipeFds[1])};
  if (pipe.writeEnd < 0) {
    const int cause = errno;
    ::close(pipe.readEnd);
    errno = cause;
    return std::nullopt;
  }
  return pipe;
}

// The server's command line: detached, on the socket, its log beside it,
// its word on ServerReadyFd, with the program file and idle exit asked for.
std::vector<std::string> ServerArguments(const std::filesystem::path& program, const StartOptions& options) {
  std::vector<std::string> args{program.string(), "--detach", "--socket", options.socket.string(),
                                "--log", LogBeside(options.socket).string(), wire::ReadyFdOption,
                                std::to_string(ServerReadyFd)};
  if (!options.programFile.empty()) args.insert(args.end(), {"--program", options.programFile.string()});
  std::optional<long> idle = options.idleExitSeconds;
  if (const char* fromEnvironment = std::getenv("VARNHOLT_BOARD_IDLE_EXIT"); !idle && fromEnvironment != nullptr) {
    args.insert(args.end(), {"--idle-exit", fromEnvironment});
  } else if (idle) {
    args.insert(args.end(), {"--idle-exit", std::to_string(*idle)});
  }
  return args;
}

// The child's descriptors: standard input from /dev/null, output and errors
// to the log (`log`, or /dev/null when -1), the ready pipe's write end as
// ServerReadyFd, nothing else of the caller's.
void ChildDescriptors(posix_spawn_file_actions_t& actions, int log, int readyWriteEnd) {
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (log >= 0) {
    ::posix_spawn_file_actions_adddup2(&actions, log, STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, log, STDERR_FILENO);
  } else {
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  ::posix_spawn_file_actions_adddup2(&actions, readyWriteEnd, ServerReadyFd);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, ServerReadyFd + 1);
}

// How the spawn went: posix_spawn's error (0 when it spawned), and whether
// the child then detached the server and left with status 0.
struct Spawned {
  int error = 0;
  bool detached = false;
};

// Spawns the server in a session of its own with every signal at its
// default and none blocked; with --detach the child forks the server and
// exits at once, which is waited for.
Spawned SpawnDetached(const std::filesystem::path& program, std::vector<std::string> args,
                      const std::filesystem::path& socket, int readyWriteEnd) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawnattr_init(&attributes);
  const int log = AboveStandard(OpenLog(socket));
  ChildDescriptors(actions, log, readyWriteEnd);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setsigdefault(&attributes, &all);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  Spawned spawned;
  spawned.error = ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  if (log >= 0) ::close(log);
  if (spawned.error != 0) return spawned;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  spawned.detached = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return spawned;
}

// Once the server listens, the first attempt connects. Without its word (it
// found another server running, or failed) the socket is tried until
// StartDeadline: another starter's server may be on its way.
std::optional<BoardConnection> ConnectOnceListening(int readEnd, const std::filesystem::path& socket,
                                                    std::string& error) {
  const auto deadline = std::chrono::steady_clock::now() + StartDeadline;
  WaitUntilListening(readEnd, deadline);
  while (true) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    auto connection = BoardConnection::Connect(socket, error, nullptr, std::max(left, std::chrono::milliseconds(1)));
    if (connection) return connection;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

std::filesystem::path ServerProgram() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&ServerProgram), &info) != 0 && info.dli_fname != nullptr) {
    std::filesystem::path self = info.dli_fname;
    if (self.filename().empty() || !self.has_parent_path()) {
      std::error_code ignored;
      self = std::filesystem::read_symlink("/proc/self/exe", ignored);
    }
    const auto beside = self.parent_path() / ServerName;
    if (Executable(beside)) return beside;
  }
  return std::filesystem::path(VARNHOLT_LIBEXEC_DIR) / ServerName;
}

std::optional<BoardConnection> StartServer(const StartOptions& options, std::string& error) {
  if (const auto why = wire::PrepareSocketFolder(options.socket); !why.empty()) {
    error = why;
    return std::nullopt;
  }
  const auto program = ServerProgram();
  if (!Executable(program)) {
    error = "cannot start the board server " + program.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  const auto pipe = OpenReadyPipe();
  if (!pipe) {
    error = "cannot start the board server: " + std::string(std::strerror(errno));
    return std::nullopt;
  }
  const Spawned spawned = SpawnDetached(program, ServerArguments(program, options), options.socket, pipe->writeEnd);
  ::close(pipe->writeEnd);
  if (spawned.error != 0) {
    ::close(pipe->readEnd);
    error = "cannot start the board server " + program.string() + ": " + std::strerror(spawned.error);
    return std::nullopt;
  }
  if (!spawned.detached) {
    ::close(pipe->readEnd);
    error = "the board server " + program.string() + " failed to start (see " +
            LogBeside(options.socket).string() + ")";
    return std::nullopt;
  }
  auto connection = ConnectOnceListening(pipe->readEnd, options.socket, error);
  ::close(pipe->readEnd);
  if (!connection) {
    error = "the board server " + program.string() + " did not answer on " + options.socket.string() +
            " within " + DeadlineText(StartDeadline) + " (see " + LogBeside(options.socket).string() + ")";
  }
  return connection;
}

std::optional<BoardConnection> ConnectOrStart(const StartOptions& options, std::string& error) {
  bool noServer = false;
  if (auto connection = BoardConnection::Connect(options.socket, error, &noServer)) return connection;
  if (!noServer) return std::nullopt;
  return StartServer(options, error);
}

}  // namespace varnholt::board::client
