// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <string>

#include "cli/command_failure.h"
#include "cli/commands.h"
#include "errors/operation_error.h"
#include "fitting/prescription_fit.h"

namespace varnholt::cli {

namespace {

using fitting::Audiogram;
using fitting::AudiogramError;

Audiogram AudiogramOf(const Arguments& arguments) {
  const bool lists = arguments.Has("--left") || arguments.Has("--right");
  if (arguments.Positionals().empty() == !lists) {
    throw UsageError("fit needs either an AUDIOGRAM file or --left and --right, not both");
  }
  try {
    if (!lists) return fitting::ReadAudiogramFile(arguments.Positional(0));
    if (!arguments.Has("--left") || !arguments.Has("--right")) {
      throw UsageError("fit needs --left and --right together");
    }
    return {fitting::ParseEarThresholds(*arguments.Text("--left"), "--left"),
            fitting::ParseEarThresholds(*arguments.Text("--right"), "--right")};
  } catch (const AudiogramError& error) {
    throw BadInput(error.what());
  } catch (const OperationError& error) {
    throw CommandFailure(error.what());
  }
}

std::int32_t Blocks(const Arguments& arguments, std::string_view option, std::int32_t fallback) {
  return arguments.WholeNumber(option, "blocks", 0).value_or(fallback);
}

void RunFit(const Arguments& arguments) {
  const std::string output = arguments.Text("--output").value_or("");
  if (output.empty()) throw UsageError("fit needs -o OUT.HAC");
  const fitting::Rule rule = *fitting::RuleNamed(arguments.Choice("--rule", {"fig6", "nal-r"}).value_or("fig6"));
  const std::int32_t attack = Blocks(arguments, "--attack", fitting::DefaultAttackBlocks);
  const std::int32_t release = Blocks(arguments, "--release", fitting::DefaultReleaseBlocks);

  const fitting::Prescription prescription = fitting::Prescribe(rule, AudiogramOf(arguments));
  try {
    SaveConfigurationFile(output, fitting::ConfigurationOf(prescription, attack, release));
  } catch (const OperationError& error) {
    throw FileFailure(output, error.what());
  }
  for (const std::string& warning : fitting::UnreachableTargetWarnings(prescription)) {
    std::cerr << "varnholt: warning: " << warning << '\n';
  }
}

}  // namespace

CommandSpec FitCommand() {
  return {
      .name = "fit",
      .synopsis = "AUDIOGRAM|--left F:DB,... --right F:DB,...\n"
                  "    -o OUT.HAC [--rule fig6|nal-r] [--attack N] [--release N]",
      .summary = "make a first fitting from an audiogram",
      .description =
          "Writes a configuration file whose level rows give the gains a prescription\n"
          "rule asks for at band input levels of 40, 65 and 95 dB SPL (G40, G65, G95):\n"
          "L-Gain = G40, H-Gain = G95, Max Output = 95 + G95, TK Output = 65 + G65,\n"
          "rounded and kept within the ranges of level editing; knee calibration 100.\n"
          "AUDIOGRAM is a CSV file with the header frequency,left,right: frequency in\n"
          "Hz (125 to 16000), thresholds in dB HL (-10 to 120), an empty cell for a\n"
          "frequency not tested, # starts a comment. Thresholds at the band\n"
          "frequencies are interpolated over log frequency. One warning line is\n"
          "printed for each band and ear whose targets the board cannot reach.\n"
          "Rules: fig6 (Killion and Fikret-Pasa, 1993), nal-r (Byrne and Dillon,\n"
          "1986). Both are starting points, not a clinical fitting.\n",
      .options = {{"--output", "OUT.HAC", "the configuration file to write", "-o"},
                  {"--rule", "RULE", "fig6 (default) or nal-r"},
                  {"--attack", "N", "attack time in blocks (default 1)"},
                  {"--release", "N", "release time in blocks (default 5)"},
                  {"--left", "F:DB,...", "the left ear's thresholds instead of a file"},
                  {"--right", "F:DB,...", "the right ear's thresholds instead of a file"}},
      .minArguments = 0,
      .maxArguments = 1,
      .run = RunFit,
  };
}

}  // namespace varnholt::cli
