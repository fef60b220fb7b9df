// SPDX-License-Identifier: GPL-3.0-or-later
// Live sound through the board server on a JACK server with the dummy driver
// (48 kHz), both started here and stopped at the end.
//
// ClickLatency/P/B: with JACK periods of P frames (32, 64, 128), the delay of
// a click sent by a JACK client into varnholt-board:in_left until it arrives
// back from out_left (B = 1), against the same client's send port wired
// straight to its receive port (B = 0): JACK's own delay for such a loop,
// in the same run. Manual time: one iteration is one click. Counters: the
// delay in ms and, through the board, the board's own latency as its status
// computes it and the xruns of its own so far.
//
// ServerCpu/P/L: the server's CPU time over wall time for 5 s (or the
// seconds in $VARNHOLT_LIVE_SECONDS: 600 for the ten-minute xrun check) while
// it processes live sound from and to JACK (L = 1) at periods of P frames,
// against the same server running the program's stimuli on its own clock
// (L = 0).
//
// LateBlocks/C: late blocks per minute of live sound at 64 frames over the
// same span, alone (C = 0) and with clients as a fitting session has them
// (C = 1, in the same run): a watch subscribed at 10/s, a monitor subscribed
// at 20/s that reads the status and the gains and knees each second, and a
// client programming the board each second. A soak: run it for minutes with
// $VARNHOLT_LIVE_SECONDS and --benchmark_filter=LateBlocks.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/board/process_cpu_time.h"
#include "board/client/board_connection.h"
#include "tests/audio/jack_probe.h"
#include "tests/audio/jack_server.h"
#include "tests/support/temporary_folder.h"

extern char** environ;

namespace {

using varnholt::audio_test::JackProbe;
using varnholt::audio_test::JackServer;
using varnholt::board::client::BoardConnection;

constexpr std::size_t RecordFrames = 48000 * 120;

// The JACK server, the board server on a private socket and the probe.
class LiveBoard {
 public:
  LiveBoard() : probe_(RecordFrames) {
    socket_ = folder_ / "board.sock";
    // Should this program die, the server ends a few seconds after its
    // connection closed.
    std::vector<std::string> args{VARNHOLT_BOARD_SERVER, "--socket", socket_.string(), "--idle-exit", "3",
                                  "--program", VARNHOLT_PROGRAM_FILE};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&server_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
      throw std::runtime_error("cannot start the board server");
    }
    for (int i = 0; i < 400 && !connection_; ++i) {
      std::string error;
      connection_ = BoardConnection::Connect(socket_, error);
      if (!connection_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!connection_) throw std::runtime_error("the board server does not answer");
    probe_.Start([this](std::int64_t frame) { return Signal(frame); }, "system:playback_1", "system:capture_1");
  }
  ~LiveBoard() {
    probe_.Stop();
    ::kill(server_, SIGTERM);
    ::waitpid(server_, nullptr, 0);
  }

  // Asks JACK for periods of `frames` and waits until the probe runs at them.
  void Period(int frames) {
    if (jack_get_buffer_size(probe_.Client()) == static_cast<jack_nframes_t>(frames)) return;
    if (jack_set_buffer_size(probe_.Client(), static_cast<jack_nframes_t>(frames)) != 0) {
      throw std::runtime_error("JACK will not change its period");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  varnholt::board::wire::Status Status() {
    const auto status = connection_->GetStatus();
    if (!status) throw std::runtime_error("the board server does not answer");
    return *status;
  }
  // Another connection to the same server.
  BoardConnection Connect() {
    std::string error;
    auto connection = BoardConnection::Connect(socket_, error);
    if (!connection) throw std::runtime_error("cannot connect: " + error);
    return std::move(*connection);
  }
  varnholt::board::wire::SoundState SoundState() {
    const auto status = connection_->GetStatus();
    if (!status) throw std::runtime_error("the board server does not answer");
    return status->sound;
  }

  void Sound(const std::string& input, const std::string& output) {
    const auto error = connection_->Sound({input, output, false});
    if (!error || !error->empty()) throw std::runtime_error("sound: " + error.value_or("no answer"));
  }
  // Routes the probe's send port to `to` and its receive port from `from`.
  void Route(const std::string& to, const std::string& from) {
    jack_client_t* client = probe_.Client();
    jack_port_disconnect(client, jack_port_by_name(client, "varnholt-probe:send"));
    jack_port_disconnect(client, jack_port_by_name(client, "varnholt-probe:receive"));
    const auto connect = [&](const std::string& source, const std::string& destination) {
      const int result = jack_connect(client, source.c_str(), destination.c_str());
      return result == 0 || result == EEXIST;
    };
    if (!connect("varnholt-probe:send", to) || !connect(from, "varnholt-probe:receive")) {
      throw std::runtime_error("cannot route the probe through " + to);
    }
  }

  // A click at a frame not yet sent; returns its delay in frames.
  std::int64_t Click() {
    const std::int64_t at = static_cast<std::int64_t>(probe_.Recorded()) + 4800;
    clickAt_ = at;
    const std::size_t until = static_cast<std::size_t>(at) + 24000;
    if (!probe_.WaitFor(until, 5.0)) throw std::runtime_error("the probe stopped receiving");
    const auto received = probe_.Received();
    std::size_t loudest = static_cast<std::size_t>(at);
    for (std::size_t i = static_cast<std::size_t>(at); i < until; ++i) {
      if (std::abs(received[i]) > std::abs(received[loudest])) loudest = i;
    }
    clickAt_ = -1;
    return static_cast<std::int64_t>(loudest) - at;
  }
  void SendNoise(bool on) { noise_ = on; }
  pid_t Server() const { return server_; }

 private:
  float Signal(std::int64_t frame) {
    if (frame == clickAt_.load()) return 0.5f;
    if (noise_.load()) return normal_(random_);
    return 0.0f;
  }

  JackServer jack_;
  varnholt::test_support::TemporaryFolder folder_;
  std::filesystem::path socket_;
  pid_t server_ = -1;
  std::optional<BoardConnection> connection_;
  std::atomic<std::int64_t> clickAt_{-1};
  std::atomic<bool> noise_{false};
  std::mt19937 random_{3};
  std::normal_distribution<float> normal_{0.0f, 0.05f};
  JackProbe probe_;
};

LiveBoard& TheBoard() {
  static LiveBoard board;
  return board;
}

void MeasureClickLatency(benchmark::State& state);
void MeasureServerCpu(benchmark::State& state);
void MeasureLateBlocks(benchmark::State& state);

// Runs a measurement; a failure ends this benchmark, not the program, so the
// servers started are stopped on the way out.
template <typename Measure>
void Guarded(benchmark::State& state, Measure measure) {
  try {
    measure();
  } catch (const std::exception& failure) {
    state.SkipWithError(failure.what());
  }
}

void ClickLatency(benchmark::State& state) {
  Guarded(state, [&] { MeasureClickLatency(state); });
}

void ServerCpu(benchmark::State& state) {
  Guarded(state, [&] { MeasureServerCpu(state); });
}
void LateBlocks(benchmark::State& state) {
  Guarded(state, [&] { MeasureLateBlocks(state); });
}

void MeasureClickLatency(benchmark::State& state) {
  LiveBoard& board = TheBoard();
  board.Period(static_cast<int>(state.range(0)));
  const bool throughBoard = state.range(1) == 1;
  if (throughBoard) {
    board.Sound("jack", "jack");
    board.Route("varnholt-board:in_left", "varnholt-board:out_left");
  } else {
    board.Route("varnholt-probe:receive", "varnholt-probe:send");
  }
  double total = 0.0;
  for (auto _ : state) {
    const double seconds = static_cast<double>(board.Click()) / 48000.0;
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.counters["latency_ms"] = 1000.0 * total / static_cast<double>(state.iterations());
  if (throughBoard) {
    const auto sound = board.SoundState();
    state.counters["computed_ms"] = sound.latency.TotalMs();
    state.counters["own_xruns"] = static_cast<double>(sound.xruns);
  }
  state.SetLabel(throughBoard ? "in_left to out_left through the board" : "JACK loop alone");
}

// How long ServerCpu runs.
std::chrono::seconds ServerCpuSpan() {
  const char* seconds = std::getenv("VARNHOLT_LIVE_SECONDS");
  const int given = seconds != nullptr ? std::atoi(seconds) : 0;
  return std::chrono::seconds(given > 0 ? given : 5);
}

void MeasureServerCpu(benchmark::State& state) {
  LiveBoard& board = TheBoard();
  board.Period(static_cast<int>(state.range(0)));
  const bool live = state.range(1) == 1;
  if (live) {
    board.Sound("jack", "jack");
    board.Route("varnholt-board:in_left", "varnholt-board:out_left");
  } else {
    board.Sound("program", "none");
  }
  board.SendNoise(live);
  double share = 0.0;
  for (auto _ : state) {
    const double before = varnholt::bench::ProcessCpuSeconds(board.Server());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(ServerCpuSpan());
    share = (varnholt::bench::ProcessCpuSeconds(board.Server()) - before) /
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  board.SendNoise(false);
  state.counters["cpu_percent_of_one_core"] = 100.0 * share;
  state.counters["own_xruns"] = static_cast<double>(board.SoundState().xruns);
  state.SetLabel(live ? "live sound through JACK" : "program stimuli on its own clock");
}

// The clients of a fitting session on their own connections, each on a
// thread of its own until stopped: what they do is what watch, the monitor
// and programming do on the wire.
class SessionClients {
 public:
  explicit SessionClients(LiveBoard& board) {
    threads_.emplace_back([this, watch = board.Connect()]() mutable { Subscriber(watch, 10, false); });
    threads_.emplace_back([this, monitor = board.Connect()]() mutable { Subscriber(monitor, 20, true); });
    threads_.emplace_back([this, programmer = board.Connect()]() mutable { Programmer(programmer); });
  }
  ~SessionClients() {
    stop_ = true;
    for (auto& thread : threads_) thread.join();
  }
  SessionClients(const SessionClients&) = delete;
  SessionClients& operator=(const SessionClients&) = delete;

 private:
  void Subscriber(BoardConnection& board, std::uint32_t rate, bool readsEachSecond) {
    board.Subscribe(rate);
    auto nextRead = std::chrono::steady_clock::now();
    while (!stop_ && board.NextSnapshot()) {
      if (!readsEachSecond || std::chrono::steady_clock::now() < nextRead) continue;
      nextRead += std::chrono::seconds(1);
      board.GetStatus();
      for (const std::int32_t code : {varnholt::CmdReadGains, varnholt::CmdReadKnees}) {
        std::vector<std::int32_t> words(static_cast<std::size_t>(varnholt::ReplyWords(code)));
        board.Transmit(code, 0);
        board.ReplySize(code);
        board.Get(words.data(), static_cast<std::int32_t>(words.size()));
      }
    }
  }
  // A flat fitting at gain 1 (every gain and knee word 1.0, times 0), once a second.
  void Programmer(BoardConnection& board) {
    std::vector<std::int32_t> block(varnholt::ParamBlockWords, std::bit_cast<std::int32_t>(1.0f));
    block[varnholt::AttackWord] = block[varnholt::ReleaseWord] = 0;
    while (!stop_) {
      board.Put(block.data(), varnholt::ParamBlockWords);
      board.Transmit(varnholt::CmdProgram, varnholt::ProgramPayloadBytes);
      for (int i = 0; i < 10 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

void MeasureLateBlocks(benchmark::State& state) {
  LiveBoard& board = TheBoard();
  board.Period(64);
  board.Sound("jack", "jack");
  board.Route("varnholt-board:in_left", "varnholt-board:out_left");
  board.SendNoise(true);
  const bool withClients = state.range(0) == 1;
  double perMinute = 0.0;
  std::int64_t late = 0;
  for (auto _ : state) {
    std::optional<SessionClients> clients;
    if (withClients) clients.emplace(board);
    const std::int64_t before = board.Status().lateBlocks;
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(ServerCpuSpan());
    late = board.Status().lateBlocks - before;
    perMinute = static_cast<double>(late) * 60.0 /
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  board.SendNoise(false);
  state.counters["late_blocks"] = static_cast<double>(late);
  state.counters["late_blocks_per_minute"] = perMinute;
  state.counters["own_xruns"] = static_cast<double>(board.SoundState().xruns);
  state.SetLabel(withClients ? "with watch, monitor and programming" : "live sound alone");
}

BENCHMARK(ClickLatency)
    ->ArgsProduct({{32, 64, 128}, {0, 1}})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ServerCpu)->ArgsProduct({{64}, {0, 1}})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(LateBlocks)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
