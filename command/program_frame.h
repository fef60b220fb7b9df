// SPDX-License-Identifier: GPL-3.0-or-later
// What every varnholt program does around its command: reading the command
// line against its table of commands, answering --help, --version and
// `help [COMMAND]`, and turning errors into one line on stderr and an exit
// status (0 done, 1 failed, 2 wrong usage or input).
#pragma once

#include <string>
#include <vector>

#include "command/command.h"
#include "errors/command_failure.h"

namespace varnholt::cli {

// Parses argv against `commands` (a `help` command is added), answers help
// and version itself, runs the command named and returns the exit status.
// A failed write to standard output is reported as
// "varnholt: standard output: <reason>" with status 1.
int RunProgram(int argc, char** argv, std::vector<CommandSpec> commands);

}  // namespace varnholt::cli
