// SPDX-License-Identifier: GPL-3.0-or-later
// What a user waits for at start-up: from starting a program to its main
// window mapped on an X server, timed from outside the program.
//
//   startup_bench [--runs N] [--compare FOLDER]
//
// Starts a private Xvfb and a private board socket folder, then runs N
// rounds (after one round not counted), each starting and ending, in turn:
//   bare      the stock-widget program (stock_widget_program), the baseline;
//   running   varnholt-compression with the board server already running;
//   cold      varnholt-compression with no server, so its first
//             VH_Initialize starts one;
//   embedded  varnholt-compression with VARNHOLT_BOARD=embedded.
// A window counts as shown at the MapNotify of a top-level window whose
// _NET_WM_PID is the program's; the program is then ended with SIGTERM.
// --compare adds the three window cases of the varnholt-compression and
// varnholt-board in FOLDER (another build's bin/ folder, on a socket of its
// own), to compare two versions in the same run.
// Prints the median, fastest and slowest time of each, and the ratios of
// the medians and of the fastest times to the bare program's. Not a test:
// figures depend on the machine.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "board/client/board_connection.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using varnholt::board::client::BoardConnection;

// Thrown on failure, so that what was started is ended on the way out.
struct Failure {
  std::string why;
};

[[noreturn]] void Fail(const std::string& why) { throw Failure{why}; }

// The process environment with `changes` applied (an empty value removes).
std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (!changes.contains(text.substr(0, text.find('=')))) result.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (!value.empty()) result.push_back(name + "=" + value);
  }
  return result;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment, int keepFd = -1) {
  std::vector<char*> argv, envp;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, std::max(STDERR_FILENO, keepFd) + 1);
  pid_t child = -1;
  const int failed = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) Fail("cannot start " + args[0] + ": " + std::strerror(failed));
  return child;
}

void EndChild(pid_t child) {
  ::kill(child, SIGTERM);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// A private Xvfb: its display number comes back on a pipe.
struct XServer {
  pid_t pid = -1;
  std::string display;

  XServer() {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) Fail("pipe");
    const int writeEnd = ::fcntl(pipeFds[1], F_DUPFD, 10);  // without close-on-exec, for Xvfb
    ::close(pipeFds[1]);
    pid = Spawn({"Xvfb", "-displayfd", std::to_string(writeEnd), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"},
                Environment({}), writeEnd);
    ::close(writeEnd);
    std::string number;
    pollfd fd{pipeFds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && ::poll(&fd, 1, 10'000) > 0) {
      char chunk[16];
      const ssize_t got = ::read(pipeFds[0], chunk, sizeof chunk);
      if (got <= 0) break;
      number.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    if (number.find('\n') == std::string::npos) {
      EndChild(pid);
      Fail("Xvfb did not start");
    }
    display = ":" + number.substr(0, number.find('\n'));
  }
  ~XServer() { EndChild(pid); }
};

class MapWatcher {
 public:
  explicit MapWatcher(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) Fail("cannot connect to " + display);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    const char name[] = "_NET_WM_PID";
    auto* atom = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr);
    if (atom == nullptr) Fail("no _NET_WM_PID atom");
    pidAtom_ = atom->atom;
    std::free(atom);
    xcb_flush(connection_);
  }
  ~MapWatcher() { xcb_disconnect(connection_); }

  // Waits until `child` maps a top-level window; when it did, how long
  // after `start`.
  std::optional<Clock::duration> WaitForMap(pid_t child, Clock::time_point start) {
    const auto deadline = start + std::chrono::seconds(20);
    pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
    while (Clock::now() < deadline) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const auto now = Clock::now();
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                            PidOf(reinterpret_cast<xcb_map_notify_event_t*>(event)->window) == child;
        std::free(event);
        if (mapped) return now - start;
      }
      if (xcb_connection_has_error(connection_) != 0) Fail("lost the X server");
      if (::waitpid(child, nullptr, WNOHANG) == child) return std::nullopt;
      ::poll(&fd, 1, 50);
    }
    return std::nullopt;
  }

 private:
  pid_t PidOf(xcb_window_t window) {
    auto* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    pid_t pid = -1;
    if (reply != nullptr && xcb_get_property_value_length(reply) == 4) {
      pid = static_cast<pid_t>(*static_cast<std::uint32_t*>(xcb_get_property_value(reply)));
    }
    std::free(reply);
    return pid;
  }

  xcb_connection_t* connection_;
  xcb_window_t root_;
  xcb_atom_t pidAtom_ = XCB_NONE;
};

bool Exited(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto close = line.rfind(')');
  return close == std::string::npos || line.substr(close + 2, 1) == "Z";
}

// Ends the board server of `socket`, if one runs, and waits for it to exit.
void StopBoard(const std::filesystem::path& socket) {
  std::string error;
  auto board = BoardConnection::Connect(socket, error);
  if (!board) return;
  const auto status = board->GetStatus();
  board->Stop();
  for (int i = 0; i < 400 && status && !Exited(static_cast<pid_t>(status->pid)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Starts `server` on `socket` unless a server runs there, as `varnholt
// board start` does, and waits for it to answer.
void EnsureBoard(const std::string& server, const std::filesystem::path& socket) {
  std::string error;
  if (BoardConnection::Connect(socket, error)) return;
  const pid_t starter = Spawn({server, "--detach", "--socket", socket.string(), "--idle-exit", "0"}, Environment({}));
  int status = 0;
  while (::waitpid(starter, &status, 0) < 0 && errno == EINTR) {
  }
  for (int i = 0; i < 400; ++i) {
    if (BoardConnection::Connect(socket, error)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Fail("the board server did not start: " + error);
}

// A window program, the board server beside it, and the socket they use.
struct Build {
  std::string window, server;
  std::filesystem::path socket;
};

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

void Measure(int runs, const std::vector<Build>& builds);

int main(int argc, char** argv) {
  int runs = 15;
  std::string other;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--compare") == 0 && i + 1 < argc) {
      other = argv[++i];
    } else {
      std::fprintf(stderr, "usage: startup_bench [--runs N] [--compare FOLDER]\n");
      return 2;
    }
  }
  if (runs < 1) {
    std::fprintf(stderr, "startup_bench: --runs takes a positive count\n");
    return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);
  char folder[] = "/tmp/varnholt-startup-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) {
    std::perror("startup_bench: mkdtemp");
    return 1;
  }
  std::vector<Build> builds{{VARNHOLT_WINDOW_PROGRAM, VARNHOLT_BOARD_SERVER, std::filesystem::path(folder) / "board.sock"}};
  if (!other.empty()) {
    const std::filesystem::path bin = other;
    builds.push_back({(bin / "varnholt-compression").string(), (bin / "varnholt-board").string(),
                      std::filesystem::path(folder) / "compared" / "board.sock"});
  }
  int status = 0;
  try {
    Measure(runs, builds);
  } catch (const Failure& failure) {
    std::fprintf(stderr, "startup_bench: %s\n", failure.why.c_str());
    status = 1;
  }
  for (const auto& build : builds) StopBoard(build.socket);
  std::filesystem::remove_all(folder);
  return status;
}

void Measure(int runs, const std::vector<Build>& builds) {
  // The window finds the default DSP program file in its working folder.
  if (::chdir(VARNHOLT_BIN_DIR) != 0) Fail("cannot enter " + std::string(VARNHOLT_BIN_DIR));

  XServer x;
  MapWatcher watcher(x.display);
  const auto environment = [&](const Build& build, bool embedded) {
    return Environment({{"DISPLAY", x.display},
                        {"QT_QPA_PLATFORM", "xcb"},
                        {"VARNHOLT_BOARD_SOCKET", build.socket.string()},
                        {"VARNHOLT_BOARD", embedded ? "embedded" : ""},
                        {"WAYLAND_DISPLAY", ""}});
  };
  enum class Board { None, Running, Stopped };
  struct Case {
    std::string name, program;
    std::vector<std::string> environment;
    Board board;
    const Build* build;
    std::vector<double> times;
  };
  std::vector<Case> cases{{"bare", VARNHOLT_BARE_PROGRAM, environment(builds[0], false), Board::None, nullptr, {}}};
  for (const Build& build : builds) {
    const std::string suffix = &build == &builds[0] ? "" : " (compared)";
    cases.push_back({"running" + suffix, build.window, environment(build, false), Board::Running, &build, {}});
    cases.push_back({"cold" + suffix, build.window, environment(build, false), Board::Stopped, &build, {}});
    cases.push_back({"embedded" + suffix, build.window, environment(build, true), Board::None, &build, {}});
  }
  for (int round = 0; round <= runs; ++round) {
    for (auto& c : cases) {
      if (c.board == Board::Running) EnsureBoard(c.build->server, c.build->socket);
      if (c.board == Board::Stopped) StopBoard(c.build->socket);
      const auto start = Clock::now();
      const pid_t child = Spawn({c.program}, c.environment);
      const auto shown = watcher.WaitForMap(child, start);
      EndChild(child);
      if (!shown) Fail(c.program + " showed no window (" + c.name + ")");
      if (round > 0) c.times.push_back(Milliseconds(*shown));
    }
  }
  // On a busy machine the fastest runs show the cost with the least
  // waiting for a processor; both ratios are printed.
  const double bare = Median(cases[0].times), bareMin = *std::min_element(cases[0].times.begin(), cases[0].times.end());
  std::printf("start to shown window, %d runs each (ms)\n%-20s %8s %8s %8s %13s %10s\n", runs, "", "median", "min",
              "max", "median ratio", "min ratio");
  for (const auto& c : cases) {
    const auto [min, max] = std::minmax_element(c.times.begin(), c.times.end());
    const double median = Median(c.times);
    std::printf("%-20s %8.1f %8.1f %8.1f %12.2fx %9.2fx\n", c.name.c_str(), median, *min, *max, median / bare,
                *min / bareMin);
  }
}
