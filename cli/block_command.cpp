// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>

#include "cli/block_listing.h"
#include "cli/commands.h"
#include "command/fitting_argument.h"
#include "files/output_file.h"

namespace varnholt::cli {

CommandSpec BlockCommand() {
  return {
      .name = "block",
      .synopsis = "FILE.HAC [--calibration DB] [--format text|csv|json] [-o OUT]",
      .summary = "list the 98 parameter words programming sends",
      .description = "Lists the 98 parameter words that programming sends for the fitting in\n"
                     "FILE.HAC, one per line: word number, what it holds, bit pattern, value.\n",
      .options = {CalibrationOption(),
                  {"--format", "FORMAT", "text (the default), csv or json"},
                  {"--output", "OUT", "the file to write; - (the default) is standard output", "-o"}},
      .minArguments = 1,
      .maxArguments = 1,
      .run =
          [](const Arguments& arguments) {
            const fitting::Fitting fitting = LoadFittingArgument(arguments);
            const auto format = arguments.Choice("--format", {"text", "csv", "json"}).value_or("text");
            const std::string listing = BlockListing(
                fitting.block, format == "csv" ? BlockFormat::Csv : format == "json" ? BlockFormat::Json : BlockFormat::Text);
            const std::string target = arguments.Text("--output").value_or("-");
            if (target == "-") {
              std::cout << listing;
              return;
            }
            OutputFile output(target);
            output.Write(listing);
            output.Commit();
          },
  };
}

}  // namespace varnholt::cli
