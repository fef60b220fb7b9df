// SPDX-License-Identifier: GPL-3.0-or-later
#include "command/fitting_window_command.h"

#include <utility>

namespace varnholt::cli {

FittingWindowOptions ReadFittingWindowOptions(const Arguments& arguments) {
  FittingWindowOptions options;
  if (!arguments.Positionals().empty()) options.configuration = arguments.Positional(0);
  if (const auto audiogram = arguments.Text("--audiogram")) options.audiogram = *audiogram;
  return options;
}

CommandSpec FittingWindowCommand(std::function<void(const FittingWindowOptions&)> show) {
  return {
      .name = "fitting",
      .synopsis = "[FILE.HAC] [--audiogram A.csv]",
      .summary = "fit by looking: audiogram, targets and measured speech in a window",
      .description =
          "Opens the fitting window beside the main window, on the same board: the\n"
          "audiogram to click or type in (right ear red circles, left ear blue\n"
          "crosses, 5 dB steps), the rule (FIG6 or NAL-R), attack and release, and per\n"
          "ear the gain against frequency for speech at 55, 65 and 75 dB SPL: the\n"
          "rule's targets as markers, the gains measured through the board's engine\n"
          "(as verify measures them) as lines, and the RMS difference per level.\n"
          "\"Match to target\" matches the level rows to the targets as `fit --match`\n"
          "does (same code, same file); \"soft\", \"medium\", \"loud\" and \"overall\"\n"
          "move a band range by 1 dB. The window programs the board as `varnholt\n"
          "program` does, opens and saves .HAC files and audiogram CSV files, and\n"
          "writes a one-page PDF fitting report.\n"
          "FILE.HAC is opened at the start; with --audiogram A.csv alone, the window\n"
          "starts with the plain fit of that audiogram.\n",
      .options = {{"--audiogram", "A.csv", "the audiogram to start with (the CSV file fit reads)"}},
      .minArguments = 0,
      .maxArguments = 1,
      .run = [show = std::move(show)](const Arguments& arguments) { show(ReadFittingWindowOptions(arguments)); },
  };
}

}  // namespace varnholt::cli
