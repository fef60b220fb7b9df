// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/board_limits.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string_view>

#include "board/client/limits_text.h"
#include "cli/board_session.h"
#include "errors/command_failure.h"
#include "fitting/loaded_fitting.h"

namespace varnholt::cli {

namespace {

// A band without a limit, as typed and as shown.
constexpr std::string_view NoLimitText = "-";

std::string RangeText() {
  std::ostringstream text;
  text << board::LowestLimitDbSpl << " to " << board::DefaultCeilingDbSpl << " dB SPL";
  return text.str();
}

// One limit as typed: a number of dB SPL in range, or "-" where allowed.
double LimitOf(std::string_view option, std::string_view item, bool noneAllowed) {
  if (noneAllowed && item == NoLimitText) return board::NoBandLimit;
  double value = 0.0;
  const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
  if (item.empty() || error != std::errc() || end != item.data() + item.size() || !std::isfinite(value)) {
    throw UsageError(std::string(option) + " needs numbers of dB SPL" + (noneAllowed ? " (or -)" : "") + ", not '" +
                     std::string(item) + "'");
  }
  if (!board::LimitInRange(value)) {
    throw UsageError(std::string(option) + " takes limits of " + RangeText() + ", not " + std::string(item));
  }
  return value;
}

// The 16 band limits of one ear, "DB,DB,...": "-" for a band without one.
std::array<double, BandCount> BandLimits(const Arguments& arguments, std::string_view option) {
  const std::string text = arguments.Text(option).value_or("");
  std::array<double, BandCount> limits{};
  std::string_view rest = text;
  std::size_t count = 0;
  for (;;) {
    const std::string_view item = rest.substr(0, rest.find(','));
    if (count < limits.size()) limits[count] = LimitOf(option, item, true);
    ++count;
    if (item.size() == rest.size()) break;
    rest.remove_prefix(item.size() + 1);
  }
  if (count != limits.size()) {
    throw UsageError(std::string(option) + " takes " + std::to_string(BandCount) +
                     " band limits separated by commas, not " + std::to_string(count));
  }
  return limits;
}

void SetLimits(const Arguments& arguments) {
  const bool from = arguments.Has("--from"), typed = arguments.Has("--left") || arguments.Has("--right"),
             off = arguments.Has("--off");
  if (int{from} + int{typed} + int{off} > 1) throw UsageError("board limit takes one of --from, --left and --right, or --off");
  if (typed && !(arguments.Has("--left") && arguments.Has("--right"))) {
    throw UsageError("board limit needs both --left and --right");
  }
  if (!from && !typed && !off && !arguments.Has("--ceiling")) {
    throw UsageError("board limit needs --from, --left and --right, --off or --ceiling");
  }
  const std::optional<std::string> ceiling = arguments.Text("--ceiling");
  const double ceilingDbSpl = ceiling ? LimitOf("--ceiling", *ceiling, false) : 0.0;
  std::optional<board::OutputLimits> wanted;
  if (from) {
    wanted = fitting::LoadFitting(*arguments.Text("--from"), std::nullopt).limits;
  } else if (typed) {
    wanted.emplace();
    wanted->bandDbSpl = {BandLimits(arguments, "--left"), BandLimits(arguments, "--right")};
  } else if (off) {
    wanted = board::OutputLimits{};
  }

  auto board = ConnectToRunningBoard();
  const auto status = board.GetStatus();
  if (!status) throw CommandFailure("the board server does not answer");
  board::OutputLimits limits = status->limits.ToOutputLimits();
  if (wanted) limits.bandDbSpl = wanted->bandDbSpl;
  if (ceiling) limits.ceilingDbSpl = {ceilingDbSpl, ceilingDbSpl};
  if (!board.SetLimits(limits)) {
    throw CommandFailure(board.Refusal().empty() ? "the board server did not take the limits" : board.Refusal());
  }
  for (const Ear ear : BothEars) {
    std::cout << (ear == Ear::Left ? "left" : "right") << ": " << board::client::EarLimitsText(limits, ear) << "\n";
  }
}

}  // namespace

CommandSpec BoardLimitCommand() {
  return {
      .name = "limit",
      .synopsis = "[--from FILE.HAC | --left DB,...x16 --right DB,...x16 | --off] [--ceiling DB]",
      .summary = "set the running board's output limits",
      .description =
          "Sets the most the running board puts out. Each band of each ear is held\n"
          "at its limit (dB SPL on the board's scale; the limiter acts within half\n"
          "a block and releases with the programmed release time), and no output\n"
          "sample of an ear passes its ceiling (the peak of a sine of that level).\n"
          "--from takes the band limits from the Max Output rows of FILE.HAC, mapped\n"
          "with its knee calibration as its TK Output is (Max Output plus the\n"
          "calibration less 100; a cell of 0 or less, or empty, is no limit);\n"
          "--left and --right give 16 limits each, \"-\" for none; --off removes\n"
          "every band limit.\n"
          "--ceiling sets both ears' ceiling. What is not given stays. A fresh\n"
          "board has no band limits and a ceiling of 132 dB SPL; the limits stay\n"
          "through programming (the window's Program Values sends the 98 words\n"
          "only), mute, 0 dB and loading the DSP program. `varnholt program`,\n"
          "`testbox --device board` and the fitting window set the band limits\n"
          "of the fitting they program. Prints the limits now in force.\n",
      .options = {{"--from", "FILE.HAC", "band limits from the fitting's Max Output rows"},
                  {"--left", "DB,...", "16 band limits of the left ear in dB SPL (- for none)"},
                  {"--right", "DB,...", "16 band limits of the right ear in dB SPL (- for none)"},
                  {"--off", "", "no band limits"},
                  {"--ceiling", "DB", "both ears' ceiling in dB SPL"}},
      .run = SetLimits,
  };
}

nlohmann::ordered_json LimitsJson(const board::OutputLimits& limits) {
  nlohmann::ordered_json json;
  for (const Ear ear : BothEars) {
    nlohmann::ordered_json bands = nlohmann::ordered_json::array();
    for (const double limit : limits.bandDbSpl[EarIndex(ear)]) {
      bands.push_back(limit == board::NoBandLimit ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(limit));
    }
    json[ear == Ear::Left ? "left" : "right"] = {{"ceiling_db_spl", limits.ceilingDbSpl[EarIndex(ear)]},
                                                 {"bands_db_spl", bands}};
  }
  return json;
}

}  // namespace varnholt::cli
