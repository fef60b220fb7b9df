// SPDX-License-Identifier: GPL-3.0-or-later
// The DSP library's calls through the board server against the same calls
// with the board in process (two copies of the built library, one loaded
// with VARNHOLT_BOARD=embedded), and the server's CPU use as a share of one
// core while idle and while feeding a 50-per-second snapshot subscriber.
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/board/process_cpu_time.h"
#include "board/client/board_connection.h"
#include "board/shim/embedded_board.h"
#include "protocol/dsp_protocol.h"
#include "tests/support/loaded_library.h"

extern char** environ;

namespace {

using namespace varnholt;
namespace fs = std::filesystem;

// A private folder with the socket, the server and two copies of the library.
class Setup {
 public:
  Setup() {
    std::string pattern = (fs::temp_directory_path() / "varnholt-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    folder_ = pattern;
    socket_ = folder_ / "run" / "board.sock";
    ::setenv("VARNHOLT_BOARD_SOCKET", socket_.c_str(), 1);
    std::vector<std::string> args{VARNHOLT_BOARD_SERVER, "--socket", socket_.string(), "--idle-exit", "0",
                                  "--program", VARNHOLT_PROGRAM_FILE};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&server_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) throw std::runtime_error("spawn");
    for (int i = 0; i < 400 && !Connect(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::setenv("VARNHOLT_BOARD", "embedded", 1);
    inProcess_ = Load("embedded");
    ::unsetenv("VARNHOLT_BOARD");
    throughServer_ = Load("shared");
  }
  ~Setup() {
    ::kill(server_, SIGTERM);
    ::waitpid(server_, nullptr, 0);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  const LibraryFunctions& InProcess() const { return inProcess_; }
  const LibraryFunctions& ThroughServer() const { return throughServer_; }
  pid_t Server() const { return server_; }
  std::optional<varnholt::board::client::BoardConnection> Connect() const {
    std::string error;
    return varnholt::board::client::BoardConnection::Connect(socket_, error);
  }

 private:
  LibraryFunctions Load(const std::string& name) {
    const auto copy = folder_ / ("libvarnholtdll-copy-" + name + ".so");
    fs::copy_file(VARNHOLT_BOARD_LIBRARY, copy);
    // The embedded board module is looked up beside the library.
    const auto module = folder_ / varnholt::board::embedded::ModuleFileName;
    if (!fs::exists(module)) fs::copy_file(fs::path(VARNHOLT_BOARD_LIBRARY).parent_path() / module.filename(), module);
    void* handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) throw std::runtime_error(dlerror());
    const LibraryFunctions library = varnholt::test_support::LoadedLibrary(handle);
    const std::string program = VARNHOLT_PROGRAM_FILE;
    const std::string path = std::string(1, static_cast<char>(program.size())) + program;
    if (library.initialize(reinterpret_cast<const unsigned char*>(path.c_str())) != 0) {
      throw std::runtime_error("VH_Initialize failed for the " + name + " copy");
    }
    return library;
  }

  fs::path folder_, socket_;
  pid_t server_ = -1;
  LibraryFunctions inProcess_{}, throughServer_{};
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

const LibraryFunctions& Chosen(const benchmark::State& state) {
  return state.range(0) == 0 ? TheSetup().InProcess() : TheSetup().ThroughServer();
}

// VH_Initialize with the default program file (pink noise in both ears).
void Initialize(benchmark::State& state) {
  const LibraryFunctions& library = Chosen(state);
  const std::string program = VARNHOLT_PROGRAM_FILE;
  const std::string path = std::string(1, static_cast<char>(program.size())) + program;
  for (auto _ : state) {
    benchmark::DoNotOptimize(library.initialize(reinterpret_cast<const unsigned char*>(path.c_str())));
  }
  state.SetLabel(state.range(0) == 0 ? "in process" : "through the server");
}
BENCHMARK(Initialize)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void DspFuncRx(benchmark::State& state) {
  const LibraryFunctions& library = Chosen(state);
  library.dspFuncTx(CmdReadAttackRelease, 0);
  for (auto _ : state) benchmark::DoNotOptimize(library.dspFuncRx(CmdReadAttackRelease));
  state.SetLabel(state.range(0) == 0 ? "in process" : "through the server");
}
BENCHMARK(DspFuncRx)->Arg(0)->Arg(1)->UseRealTime();

// One fetch of 10,000 words (the program's reply buffer) of a pending
// 256-word reply; the Tx and Rx before it are not timed.
void GetIntArray10000(benchmark::State& state) {
  const LibraryFunctions& library = Chosen(state);
  std::vector<std::int32_t> buffer(ReplyBufferWords);
  for (auto _ : state) {
    state.PauseTiming();
    library.dspFuncTx(CmdReadInputMagnitudes, 0);
    library.dspFuncRx(CmdReadInputMagnitudes);
    state.ResumeTiming();
    library.getIntArray(buffer.data(), ReplyBufferWords);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetLabel(state.range(0) == 0 ? "in process" : "through the server");
}
BENCHMARK(GetIntArray10000)->Arg(0)->Arg(1)->UseRealTime();

// The server's CPU time over wall time for 5 s, running the default program,
// with no client (0) or with one subscriber taking 50 snapshots a second (50).
void ServerCpu(benchmark::State& state) {
  const pid_t server = TheSetup().Server();
  std::optional<varnholt::board::client::BoardConnection> subscriber;
  if (state.range(0) > 0) {
    subscriber = TheSetup().Connect();
    subscriber->Subscribe(static_cast<std::uint32_t>(state.range(0)));
  }
  double share = 0.0;
  for (auto _ : state) {
    const double cpuBefore = varnholt::bench::ProcessCpuSeconds(server);
    const auto wallBefore = std::chrono::steady_clock::now();
    const auto until = wallBefore + std::chrono::seconds(5);
    int snapshots = 0;
    while (std::chrono::steady_clock::now() < until) {
      if (subscriber) {
        snapshots += subscriber->NextSnapshot().has_value();
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    share = (varnholt::bench::ProcessCpuSeconds(server) - cpuBefore) /
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    state.counters["snapshots_per_s"] = snapshots / 5.0;
  }
  state.counters["cpu_percent_of_one_core"] = 100.0 * share;
}
BENCHMARK(ServerCpu)->Arg(0)->Arg(50)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
