// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>

#include "cli/commands.h"
#include "cli/fitting_argument.h"
#include "cli/verify_report.h"

namespace varnholt::cli {

// Builds the spec for verify, with the drawing step supplied by the caller, so this code needs no
// plotting itself. The function is moved into the run closure, which keeps it as long as the spec
// lives.
CommandSpec VerifyCommand(std::function<void(const Arguments&)> draw) {
  return {
      .name = "verify",
      .synopsis = "FILE.HAC [--audiogram A.csv [--rule fig6|nal-r]]\n"
                  "    [--levels 55,65,75] [-o OUT.png|OUT.svg] [--csv] [--calibration DB]",
      .summary = "check a fitting with speech-shaped noise",
      .description =
          "Runs the board's speech-shaped noise at each overall level (dB SPL)\n"
          "through the board's engine programmed with FILE.HAC, lets attack and\n"
          "release settle, measures for at least 10 s, and prints per ear and band\n"
          "the long-term band input level, output level and gain. With an\n"
          "audiogram it adds the rule's target gain at the measured band input\n"
          "level (G40, G65 and G95 joined by straight lines, flat below 40 and\n"
          "above 95 dB SPL) and the difference. With -o it also draws the band\n"
          "levels against frequency, one chart per ear, targets as markers.\n",
      .options = {{"--audiogram", "A.csv", "thresholds to compare against (as for fit)"},
                  {"--rule", "RULE", "fig6 (default) or nal-r, with --audiogram"},
                  {"--levels", "L,L,...", "speech levels in dB SPL (default 55,65,75)"},
                  {"--output", "OUT", "also draw the picture; .png or .svg", "-o"},
                  {"--csv", "", "print CSV rows instead of the tables"},
                  CalibrationOption()},
      .minArguments = 1,
      .maxArguments = 1,
      .run =
          [draw = std::move(draw)](const Arguments& arguments) {
            // Comes before the branch so that both ways are covered: a wrong option ends the
            // command before a fitting is loaded or any noise is run.
            CheckVerifyArguments(arguments);
            if (arguments.Has("--output")) {
              // With --output the whole job passes to draw, which gets only the arguments. Nothing
              // is measured or printed here in that case, so the table is up to draw too.
              draw(arguments);
            } else {
              PrintVerifyReport(MeasureForVerify(arguments), arguments, std::cout);
            }
          },
  };
}

}  // namespace varnholt::cli
