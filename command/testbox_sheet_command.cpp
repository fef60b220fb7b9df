// SPDX-License-Identifier: GPL-3.0-or-later
#include "command/testbox_sheet_command.h"

#include <string>

#include "files/output_name.h"

namespace varnholt::cli {

void CheckSheetName(const std::string& sheet) {
  RequireOutputName("the sheet's file name", sheet, {.endings = {".pdf", ".png", ".svg"}});
}

CommandSpec TestBoxSheetCommand(std::function<void(const std::string& sheet)> draw) {
  return {
      .name = TestBoxSheetCommandName,
      .synopsis = "-o SHEET.pdf|SHEET.png|SHEET.svg < FIGURES.json",
      .summary = "draw the test box's one-page sheet",
      .description = "Draws the sheet of a `varnholt testbox` run from its figures, read as JSON\n"
                     "from standard input, into SHEET; `varnholt testbox -o SHEET` hands over to it.\n",
      .options = {{"--output", "SHEET", "the sheet to write; .pdf, .png or .svg", "-o"}},
      .minArguments = 0,
      .maxArguments = 0,
      .run =
          [draw = std::move(draw)](const Arguments& arguments) {
            const std::string sheet = arguments.Text("--output").value_or("");
            if (sheet.empty()) {
              throw UsageError(std::string(TestBoxSheetCommandName) + " needs -o SHEET.pdf, SHEET.png or SHEET.svg");
            }
            CheckSheetName(sheet);
            draw(sheet);
          },
  };
}

}  // namespace varnholt::cli
