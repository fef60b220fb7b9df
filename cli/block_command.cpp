// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>

#include "cli/block_listing.h"
#include "cli/commands.h"
#include "cli/fitting.h"

namespace varnholt::cli {

OptionSpec CalibrationOption() {
  return {"--calibration", "DB",
          "knee calibration in whole dB (default: the file's\n"
          "knee calibration line when it is a whole number, else 100)"};
}

CommandSpec BlockCommand() {
  return {
      .name = "block",
      .synopsis = "FILE.HAC [--calibration DB]",
      .summary = "list the 98 parameter words programming sends",
      .description = "Lists the 98 parameter words that programming sends for the fitting in\n"
                     "FILE.HAC, one per line: word number, what it holds, bit pattern, value.\n",
      .options = {CalibrationOption()},
      .minArguments = 1,
      .maxArguments = 1,
      .run =
          [](const Arguments& arguments) {
            const Fitting fitting =
                LoadFitting(arguments.Positional(0), arguments.WholeNumber("--calibration", "dB"));
            std::cout << BlockListing(fitting.block);
          },
  };
}

}  // namespace varnholt::cli
