// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the command line against the table of commands.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "command/command.h"

namespace varnholt::cli {

struct CommandLine {
  enum class Ask { Run, Help, Version };
  Ask ask = Ask::Run;
  // The command and any subcommand named, outermost first; empty for the
  // program's own --help and --version.
  std::vector<const CommandSpec*> path;
  Arguments arguments;

  const CommandSpec* Command() const { return path.empty() ? nullptr : path.back(); }
};

// Options may stand anywhere after the command name, as `--name VALUE`,
// `--name=VALUE` or a flag; `--` ends them. `--help` or `-h` anywhere before
// `--` asks for the help of the command named so far. Throws UsageError for an
// unknown command or option, a flag given a value, an option without its
// value, or too few or too many arguments.
CommandLine ParseCommandLine(std::span<const CommandSpec> commands, std::span<const std::string> arguments);

}  // namespace varnholt::cli
