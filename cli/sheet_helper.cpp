// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sheet_helper.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/plot_helper.h"
#include "command/testbox_sheet_command.h"
#include "errors/command_failure.h"
#include "testbox/report_json.h"

namespace varnholt::cli {

[[noreturn]] void HandOverSheet(const testbox::TestReport& report, const std::string& target) {
  const int figures = ::memfd_create("varnholt-testbox-sheet", MFD_CLOEXEC);
  const std::string json = testbox::ReportJson(report, true);
  std::size_t written = 0;
  while (figures >= 0 && written < json.size()) {
    const ssize_t done = ::write(figures, json.data() + written, json.size() - written);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) break;
    written += static_cast<std::size_t>(done);
  }
  if (written < json.size() || ::lseek(figures, 0, SEEK_SET) != 0 || ::dup2(figures, STDIN_FILENO) < 0) {
    throw CommandFailure(std::string("cannot hand the sheet to the drawing program: ") + std::strerror(errno));
  }
  std::string program = PlotHelperName, command(TestBoxSheetCommandName), output = "--output=" + target;
  char* argv[] = {program.data(), command.data(), output.data(), nullptr};
  HandOverToPlotHelper(argv);
}

}  // namespace varnholt::cli
