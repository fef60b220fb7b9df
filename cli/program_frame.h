// What every varnholt program does around its command: reading the command
// line, answering --help and --version, and turning errors into one line on
// stderr and an exit status (0 done, 1 failed, 2 wrong usage).
#pragma once

#include <functional>

#include "cli/command_line.h"

namespace varnholt::cli {

inline constexpr int ExitDone = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitWrongUsage = 2;

// Parses argv, answers help and version itself and hands any other command
// line to `run`; returns the exit status.
int RunProgram(int argc, char** argv, const std::function<void(const CommandLine&)>& run);

}  // namespace varnholt::cli
