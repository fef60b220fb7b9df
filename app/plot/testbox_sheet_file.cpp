// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/plot/testbox_sheet_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "app/plot/figure_file.h"
#include "app/plot/testbox_sheet.h"
#include "command/testbox_sheet_command.h"
#include "errors/command_failure.h"
#include "testbox/report_json.h"

namespace varnholt::plot {

namespace {

std::string ReadStandardInput() {
  std::string text;
  char chunk[1 << 16];
  while (text.size() <= cli::SheetFiguresLimit) {
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw std::runtime_error(std::string("cannot read the figures: ") + std::strerror(errno));
    if (got == 0) return text;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  throw std::runtime_error("the figures are too large");
}

}  // namespace

void DrawTestBoxSheet(const std::string& sheet) {
  testbox::TestReport report;
  try {
    report = testbox::ReportFromJson(ReadStandardInput());
  } catch (const std::runtime_error& error) {
    throw FileFailure(sheet, error.what());
  }
  WriteFigure(sheet, "varnholt testbox", [&] { return TestBoxSheet(report); });
}

}  // namespace varnholt::plot
