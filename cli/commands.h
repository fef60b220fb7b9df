// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of varnholt, one function each, defined in cli/<name>_command.cpp.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "cli/command.h"
#include "testbox/test_report.h"

namespace varnholt::cli {

CommandSpec BlockCommand();
CommandSpec BoardCommand();
CommandSpec FitCommand();
// The commands on the running board (through its server).
CommandSpec ProgramCommand();
CommandSpec MuteCommand();
CommandSpec UnityCommand();
CommandSpec ReadCommand();
CommandSpec WatchCommand();
CommandSpec ProcessCommand();
// testbox's texts and options; `drawSheet` draws the sheet when -o asks for
// one (in varnholt it hands over to varnholt-plot).
using SheetDrawer = std::function<void(const testbox::TestReport&, const std::string&)>;
CommandSpec TestBoxCommand(SheetDrawer drawSheet);
// plot's texts and options with `draw` as its work: varnholt hands the line
// over to varnholt-plot, which draws.
CommandSpec PlotCommand(std::function<void(const Arguments&)> draw);
// verify's texts and options; `draw` runs when -o asks for a picture (in
// varnholt it hands over to varnholt-plot, which measures, prints and draws).
CommandSpec VerifyCommand(std::function<void(const Arguments&)> draw);

// What `varnholt monitor` was asked for: a picture after a delay, or the live window.
struct MonitorOptions {
  std::optional<std::filesystem::path> screenshot;
  double afterSeconds = 0.0;
};
// The monitor's options, checked (UsageError otherwise).
MonitorOptions ReadMonitorOptions(const Arguments& arguments);
// monitor's texts and options with `show` as its work: varnholt hands the line
// over to varnholt-monitor, which shows the window.
CommandSpec MonitorCommand(std::function<void(const MonitorOptions&)> show);

// Every command of varnholt, in the order the overview lists them;
// `argv` is handed on to the drawing program.
std::vector<CommandSpec> VarnholtCommands(char** argv);

}  // namespace varnholt::cli
