// SPDX-License-Identifier: GPL-3.0-or-later
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "cli/board_reads.h"
#include "cli/board_session.h"
#include "cli/commands.h"
#include "errors/command_failure.h"

namespace varnholt::cli {
namespace {

namespace wire = board::wire;

constexpr std::int32_t DefaultRate = 10;

// The one object shared with the signal handler. This type may be written from a handler, and
// volatile makes the loop read it afresh.
volatile sig_atomic_t stopAsked = 0;

void AskStop(int) { stopAsked = 1; }

// SIGINT and SIGTERM ask the loop to end after the snapshot it waits for;
// SIGPIPE is ignored so that a closed reader shows as a failed write.
class StopSignals {
 public:
  // The flag is cleared before the handlers are installed, so a signal that arrives right after is
  // not lost. The zeroed sa_flags leave out SA_RESTART, so a signal can break off a blocking call
  // with EINTR instead of the call silently resuming.
  StopSignals() {
    stopAsked = 0;
    struct sigaction ask {};
    ask.sa_handler = AskStop;
    sigemptyset(&ask.sa_mask);
    sigaction(SIGINT, &ask, &interrupt_);
    sigaction(SIGTERM, &ask, &terminate_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &pipe_);
  }
  // Puts back the three actions saved by the constructor. Copying is deleted because a second
  // object would restore them twice.
  ~StopSignals() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGTERM, &terminate_, nullptr);
    sigaction(SIGPIPE, &pipe_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  struct sigaction interrupt_ {}, terminate_ {}, pipe_ {};
};

nlohmann::ordered_json Levels(const std::array<float, BandCount>& levels) {
  auto json = nlohmann::ordered_json::array();
  for (const float level : levels) {
    // JSON has no infinity or NaN, so such a level becomes null. The entry is kept, so a band's
    // position in the array still tells which band it is.
    json.push_back(std::isfinite(level) ? nlohmann::ordered_json(RoundedDb(level)) : nlohmann::ordered_json());
  }
  return json;
}

// The ordered type keeps the keys as inserted, left before right after the state fields. dump()
// without an indent yields a single line, and the newline is added here so that WriteLine sends
// both together.
std::string SnapshotLine(const wire::Snapshot& snapshot) {
  nlohmann::ordered_json json = {
      {"block", snapshot.block},
      {"muted", snapshot.muted},
      {"unity", snapshot.unity},
      {"programmed", snapshot.programmed},
  };
  for (const Ear ear : BothEars) {
    const wire::EarLevels& levels = snapshot.ears[static_cast<std::size_t>(EarIndex(ear))];
    json[ear == Ear::Left ? "left" : "right"] = {
        {"input_db", Levels(levels.inputDb)},
        {"gain_db", Levels(levels.gainDb)},
        {"output_db", Levels(levels.outputDb)},
    };
  }
  return json.dump() + "\n";
}

// Writes the whole line; false when the reader has gone (a closed pipe or
// standard output closed), which ends the watch quietly.
bool WriteLine(const std::string& line) {
  std::size_t done = 0;
  while (done < line.size()) {
    // Writes straight to the descriptor, past any stdio buffer, so a reader sees each line at
    // once. A pipe may take part of a line; the loop then continues from the first unsent byte.
    const ssize_t written = ::write(STDOUT_FILENO, line.data() + done, line.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EPIPE || errno == EBADF)) {
      return false;
    } else {
      throw CommandFailure(std::string("standard output: ") + std::strerror(errno));
    }
  }
  return true;
}

// Signals are set up before connecting, so Ctrl-C during the connection already counts. The rate
// must be at least 1, since the period is 1000 / rate in whole milliseconds: 100 ms at 10 a
// second, 333 ms at 3.
void Watch(std::int32_t rate, std::optional<std::int32_t> count) {
  const StopSignals signals;
  auto connection = ConnectToRunningBoard();
  if (!connection.Subscribe(static_cast<std::uint32_t>(rate))) {
    throw CommandFailure("the board server closed the connection");
  }
  // One period for the snapshot to fall due, then the usual deadline.
  const auto deadline = std::chrono::milliseconds(1000 / rate) + board::client::CallDeadline;
  for (std::int32_t shown = 0; !count || shown < *count; ++shown) {
    const auto asked = std::chrono::steady_clock::now();
    const auto snapshot = connection.NextSnapshot(deadline);
    // Tested before the two failures, so a wait cut short by Ctrl-C ends quietly instead of being
    // reported as a lost connection. A snapshot that came with it is not printed.
    if (stopAsked) return;
    // An empty result does not say why. Coming back before the deadline means the connection
    // ended; using up the whole time means the server was silent.
    if (!snapshot && std::chrono::steady_clock::now() - asked < deadline) {
      throw CommandFailure("the board server closed the connection");
    }
    if (!snapshot) {
      throw CommandFailure("the board server sent no snapshot within " +
                           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(deadline).count()) +
                           " ms");
    }
    if (!WriteLine(SnapshotLine(*snapshot))) return;
  }
}

}  // namespace

CommandSpec WatchCommand() {
  return {
      .name = "watch",
      .synopsis = "[--rate HZ] [--count N]",
      .summary = "print the running board's band levels and gains live, as JSON lines",
      .description = "Prints one JSON object per line for each snapshot of the board the\n"
                     "window uses: the block counter, the mute, 0 dB and programmed state,\n"
                     "and per ear the 16 bands' input levels (dB SPL), gains (dB) and output\n"
                     "levels (dB SPL). Runs until --count snapshots are printed, Ctrl-C, or\n"
                     "the reader closes the output.\n",
      .options = {{"--rate", "HZ", "snapshots a second, 1 to 50 (default 10)"},
                  {"--count", "N", "stop after N snapshots (default: run until stopped)"}},
      .minArguments = 0,
      .maxArguments = 0,
      .run =
          [](const Arguments& arguments) {
            // The lower bound also keeps Watch from dividing by zero. An absent option gives no
            // value, which here becomes the default rate and for --count means no limit.
            const std::int32_t rate = arguments
                                          .WholeNumber("--rate", "snapshots a second",
                                                       static_cast<std::int32_t>(board::wire::MinSnapshotRate),
                                                       static_cast<std::int32_t>(board::wire::MaxSnapshotRate))
                                          .value_or(DefaultRate);
            const auto count = arguments.WholeNumber("--count", "snapshots", 1);
            Watch(rate, count);
          },
  };
}

}  // namespace varnholt::cli
