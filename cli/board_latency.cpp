// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/board_latency.h"

#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "board/wire/messages.h"
#include "cli/board_session.h"
#include "cli/click_meter.h"
#include "errors/command_failure.h"

namespace varnholt::cli {

namespace {

constexpr int DefaultClicks = 10;
constexpr int MostClicks = 1000;

// What a measurement missed, as the end of its line: nothing when every
// click came back.
std::string LostClicks(const ClickDelays& delays, int count) {
  if (delays.lost == 0) return "";
  return ", " + std::to_string(delays.lost) + " of " + std::to_string(count) + " clicks did not come back";
}

}  // namespace

std::string LatencyLine(const board::wire::LatencyParts& parts) {
  std::ostringstream line;
  line << std::fixed << std::setprecision(2) << "(conversion in " << parts.conversionInMs
       << ", gathering " << parts.gatheringMs << ", filter " << parts.filterMs << ", conversion out "
       << parts.conversionOutMs << ", JACK period " << parts.periodMs << ")";
  return line.str();
}

void MeasureBoardLatency(const Arguments& arguments) {
  const int count = arguments.WholeNumber("--count", "clicks", 1, MostClicks).value_or(DefaultClicks);
  auto board = ConnectToRunningBoard();
  const auto status = board.GetStatus();
  if (!status) throw CommandFailure("the board server does not answer");
  const auto& sound = status->sound;
  if (sound.input != board::wire::JackWord || sound.output != board::wire::JackWord) {
    throw CommandFailure("the board's sound is not on JACK (input " + sound.input + ", output " + sound.output +
                         "): `varnholt board sound --input jack --output jack` puts it there");
  }
  try {
    ClickMeter meter;
    const ClickDelays board = meter.Measure("varnholt-board:in_left", "varnholt-board:out_left", count);
    const ClickDelays own = meter.MeasureOwnLoop(count);
    const auto after = ConnectToRunningBoard().GetStatus();
    const auto parts = after ? after->sound.latency : sound.latency;
    std::cout << std::fixed << std::setprecision(2) << "varnholt-board:in_left to out_left, " << count
              << " clicks at " << board.rate << " Hz, periods of " << (after ? after->sound.period : sound.period)
              << " frames\n"
              << "measured: " << board.MedianMs() << " ms (" << board.LeastMs() << " to " << board.MostMs() << ")"
              << LostClicks(board, count) << "\n"
              << "computed: " << parts.TotalMs() << " ms " << LatencyLine(parts) << "\n"
              << "JACK's own loop: " << own.MedianMs() << " ms\n";
  } catch (const std::runtime_error& failure) {
    throw CommandFailure(failure.what());
  }
}

}  // namespace varnholt::cli
