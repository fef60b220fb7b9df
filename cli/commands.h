// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of varnholt, one function each, defined in cli/<name>_command.cpp;
// plot, verify and monitor, shared with the helper programs, are in command/.
#pragma once

#include <vector>

#include "command/command.h"
#include "testbox/run_report.h"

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
// The Speech Intelligibility Index from levels given on the line.
CommandSpec SiiCommand();
// testbox's texts and options; `drawSheet` draws the sheet when -o asks for
// one (varnholt hands it over to varnholt-plot).
using SheetDrawer = std::function<void(const testbox::TestReport&, const std::string&)>;
CommandSpec TestBoxCommand(SheetDrawer drawSheet);

// Every command of varnholt, in the order the overview lists them;
// `argv` is handed on to the drawing program.
std::vector<CommandSpec> VarnholtCommands(char** argv);

}  // namespace varnholt::cli
