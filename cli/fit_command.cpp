// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "errors/command_failure.h"
#include "cli/progress_bar.h"
#include "errors/operation_error.h"
#include "fitting/prescription_fit.h"
#include "fitting/target_matching.h"

namespace varnholt::cli {

namespace {

using fitting::Audiogram;
using fitting::AudiogramError;

Audiogram AudiogramOf(const Arguments& arguments) {
  const bool lists = arguments.Has("--left") || arguments.Has("--right");
  if (arguments.Positionals().empty() == !lists) {
    throw UsageError("fit needs either an AUDIOGRAM file or --left and/or --right, not both");
  }
  try {
    if (!lists) return fitting::ReadAudiogramFile(arguments.Positional(0));
    Audiogram audiogram;
    if (arguments.Has("--left")) audiogram.left = fitting::ParseEarThresholds(*arguments.Text("--left"), "--left");
    if (arguments.Has("--right")) {
      audiogram.right = fitting::ParseEarThresholds(*arguments.Text("--right"), "--right");
    }
    return audiogram;
  } catch (const AudiogramError& error) {
    throw BadInput(error.what());
  } catch (const OperationError& error) {
    throw CommandFailure(error.what());
  }
}

std::int32_t Blocks(const Arguments& arguments, std::string_view option, std::int32_t fallback) {
  return arguments.WholeNumber(option, "blocks", 0).value_or(fallback);
}

// A match shorter than this draws no progress bar.
constexpr std::chrono::seconds QuietMatchTime{1};

fitting::MatchResult Matched(const fitting::Prescription& prescription, std::int32_t attack, std::int32_t release) {
  ProgressBar bar(stderr, isatty(fileno(stderr)) == 1, "matching");
  const auto start = std::chrono::steady_clock::now();
  return fitting::MatchToTargets(
      prescription, attack, release,
      [&](double fraction) {
        if (std::chrono::steady_clock::now() - start > QuietMatchTime) bar.Show(fraction);
      },
      {});
}

void PrintMatchFigures(const fitting::MatchFigures& figures, std::ostream& out) {
  out << "RMS difference from the targets over bands 1-" << fitting::JudgedBandCount << ", dB:\n"
      << "ear    speech_dB_SPL  before  after\n";
  for (Ear side : BothEars) {
    const int ear = EarIndex(side);
    for (std::size_t level = 0; level < fitting::SpeechLevelsDbSpl.size(); ++level) {
      char line[96];
      std::snprintf(line, sizeof line, "%-6s %-14g %6.2f %6.2f\n", side == Ear::Left ? "left" : "right",
                    fitting::SpeechLevelsDbSpl[level], figures.before[ear][level], figures.after[ear][level]);
      out << line;
    }
  }
}

void RunFit(const Arguments& arguments) {
  const std::string output = arguments.Text("--output").value_or("");
  if (output.empty()) throw UsageError("fit needs -o OUT.HAC");
  const fitting::Rule rule = *fitting::RuleNamed(arguments.Choice("--rule", {"fig6", "nal-r"}).value_or("fig6"));
  const std::int32_t attack = Blocks(arguments, "--attack", StartAttackBlocks);
  const std::int32_t release = Blocks(arguments, "--release", StartReleaseBlocks);

  const fitting::Prescription prescription = fitting::Prescribe(rule, AudiogramOf(arguments));
  if (const auto note = fitting::UnaidedEarNote(prescription)) std::cerr << "varnholt: warning: " << *note << '\n';
  std::optional<fitting::MatchResult> match;
  if (arguments.Has("--match")) match = Matched(prescription, attack, release);
  try {
    SaveConfigurationFile(output, match ? match->configuration : fitting::ConfigurationOf(prescription, attack, release));
  } catch (const OperationError& error) {
    throw FileFailure(output, error.what());
  }
  if (match) {
    // The warnings judge the plain fit's rows; a match's own figures say how close it came.
    PrintMatchFigures(*match->figures, std::cout);
    std::cout << fitting::MatchOutcomeText(fitting::RuleName(rule), match->reach) << '\n';
    return;
  }
  for (const std::string& warning : fitting::UnreachableTargetWarnings(prescription)) {
    std::cerr << "varnholt: warning: " << warning << '\n';
  }
}

}  // namespace

CommandSpec FitCommand() {
  static const std::string attackHelp = "attack time in blocks (default " + std::to_string(StartAttackBlocks) + ")";
  static const std::string releaseHelp = "release time in blocks (default " + std::to_string(StartReleaseBlocks) + ")";
  return {
      .name = "fit",
      .synopsis = "AUDIOGRAM|--left F:DB,... [--right F:DB,...]\n"
                  "    -o OUT.HAC [--rule fig6|nal-r] [--attack N] [--release N] [--match]",
      .summary = "make a first fitting from an audiogram",
      .description =
          "Writes a configuration file whose level rows give the gains a prescription\n"
          "rule asks for at band input levels of 40, 65 and 95 dB SPL (G40, G65, G95):\n"
          "L-Gain = G40, H-Gain = G95, TK Output = 65 + G65, rounded and kept within\n"
          "the ranges of level editing; knee calibration 100. Max Output, the most a\n"
          "band may put out (dB SPL at the eardrum), comes from the ear's UCLs, or\n"
          "where none were measured from UCLs predicted from the thresholds, never\n"
          "above 130; H-Gain never lets 95 dB SPL out above it.\n"
          "AUDIOGRAM is a CSV file with the header frequency,left,right and optional\n"
          "columns left_bc,right_bc (bone conduction) and left_ucl,right_ucl, in any\n"
          "order: frequency in Hz (125 to 16000), values in dB HL (-10 to 120), NR or\n"
          "\"NR 90\" for no response, an empty cell for a frequency not tested, #\n"
          "starts a comment. Thresholds at the band frequencies are interpolated over\n"
          "log frequency. An ear without thresholds is left unaided (0 dB gain), with\n"
          "a warning. Without --match, one warning line is printed for each band and\n"
          "ear whose targets the board cannot reach with steady sounds.\n"
          "Rules: fig6 (Killion and Fikret-Pasa, 1993), nal-r (Byrne and Dillon,\n"
          "1986). Both are starting points, not a clinical fitting.\n"
          "With --match the rows are then matched to the targets as verify measures\n"
          "them: the board's speech-shaped noise at 55, 65 and 75 dB SPL through the\n"
          "board's engine, a few rounds of measuring and moving every band's level\n"
          "rows by its differences, keeping the best fitting, which is never worse\n"
          "than the plain one at any level. Matching never raises Max Output, never\n"
          "sets H-Gain above L-Gain nor above the plain fit's. Prints per ear and\n"
          "level the RMS difference from the targets over bands 1-6 before and\n"
          "after, then \"Matched to the fig6 targets\" or the targets that lie beyond\n"
          "the board (above the 40 dB gain ceiling or the Max Output limits).\n",
      .options = {{"--output", "OUT.HAC", "the configuration file to write", "-o"},
                  {"--rule", "RULE", "fig6 (default) or nal-r"},
                  {"--attack", "N", attackHelp},
                  {"--release", "N", releaseHelp},
                  {"--match", "", "match the rows to the targets measured with speech"},
                  {"--left", "F:DB,...", "the left ear's thresholds instead of a file"},
                  {"--right", "F:DB,...", "the right ear's thresholds instead of a file"}},
      .minArguments = 0,
      .maxArguments = 1,
      .run = RunFit,
  };
}

}  // namespace varnholt::cli
