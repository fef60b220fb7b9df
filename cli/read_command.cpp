// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>

#include "tables/start_values.h"
#include "cli/board_reads.h"
#include "cli/board_session.h"
#include "cli/commands.h"

namespace varnholt::cli {

CommandSpec ReadCommand() {
  static const std::string calibrationHelp =
      "knee calibration of the inputs report in whole dB (default " + std::to_string(StartKneeCalibration) + ")";
  return {
      .name = "read",
      .synopsis = "gains|tx-function|tx-in-use|knees|inputs|attack-release\n"
                  "    [--calibration DB] [--format text|csv|json]",
      .summary = "read the running board back, as the window's read buttons do",
      .description =
          "Asks the board the window uses for one kind of state, with the same\n"
          "exchange as the window's button: gains (\"Read Gain Values\"),\n"
          "tx-function (\"Read Tx Function\"), tx-in-use (\"Read Tx in Use\"),\n"
          "knees (\"Knee Values\"), inputs (\"Input Magnitudes\"), attack-release\n"
          "(\"Attack / Release\"). The text format is the window's report, lines\n"
          "ended by LF; csv and json give the report's numbers in dB for scripts.\n",
      .options = {{"--calibration", "DB", calibrationHelp},
                  {"--format", "FORMAT", "text (the default), csv or json"}},
      .minArguments = 1,
      .maxArguments = 1,
      .run =
          [](const Arguments& arguments) {
            const BoardRead* read = FindBoardRead(arguments.Positional(0));
            if (read == nullptr) {
              throw UsageError("read takes one of " + BoardReadNames() + ", not '" + arguments.Positional(0) + "'");
            }
            const std::string format = arguments.Choice("--format", {"text", "csv", "json"}).value_or("text");
            const ReportInputs inputs{
                StartSamplingRate,
                arguments.WholeNumber("--calibration", "dB").value_or(StartKneeCalibration)};
            BoardSession board;
            const Reply reply = board.Link().Read(read->code);
            board.Check(reply.outcome);
            if (format == "csv") {
              std::cout << ReadCsv(*read, reply, inputs);
            } else if (format == "json") {
              std::cout << ReadJson(*read, reply, inputs);
            } else {
              std::cout << ReadText(*read, reply, inputs);
            }
          },
  };
}

}  // namespace varnholt::cli
