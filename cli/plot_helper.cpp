// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/plot_helper.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "errors/command_failure.h"

namespace varnholt::cli {

[[noreturn]] void HandOverToPlotHelper(char** argv) { HandOverToHelper(PlotHelperName, "the drawing program", argv); }

[[noreturn]] void HandOverToHelper(const char* name, const char* what, char** argv) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw CommandFailure(std::string("cannot find the program's own folder: ") + error.message());
  // Beside the program in a build; in the helpers' folder once installed.
  // When neither is there, the error names the place beside the program.
  std::filesystem::path helper = self.parent_path() / name;
  const std::filesystem::path installed = std::filesystem::path(VARNHOLT_LIBEXEC_DIR) / name;
  if (!std::filesystem::exists(helper, error) && std::filesystem::exists(installed, error)) helper = installed;
  std::cout.flush();
  std::string programName = name;
  argv[0] = programName.data();
  execv(helper.c_str(), argv);
  throw FileFailure(helper.string(), std::string("cannot start ") + what + ": " + std::strerror(errno));
}

}  // namespace varnholt::cli
