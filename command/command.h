// SPDX-License-Identifier: GPL-3.0-or-later
// One command of varnholt: its name, how it is called, what it does, the
// options and arguments it takes, and the function that runs it.
//
// A command lives in its own file (cli/<name>_command.cpp, or
// command/<name>_command.cpp for those varnholt hands over to a helper
// program) as a function returning its CommandSpec, and is listed once in
// cli/command_table.cpp. The parser (command/command_line.h) checks the
// options and the number of arguments against the command's CommandSpec
// before `run` is called, so `run` only reads typed values from its
// Arguments; those getters throw UsageError for a value that does not read.
// The help texts are made from the specs.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "command/arguments.h"

namespace varnholt::cli {

struct OptionSpec {
  std::string_view name;       // "--calibration"
  std::string_view valueName;  // "DB"; empty for a flag that takes no value
  std::string_view help;       // one line for the help text
  std::string_view alias = {};  // a short form such as "-o", or empty
};

struct CommandSpec {
  std::string_view name;              // "block"
  std::string_view synopsis = {};     // what follows the name: "FILE.HAC [--calibration DB]"
  std::string_view summary = {};      // one line for the list of commands
  std::string_view description = {};  // the paragraphs of `varnholt help NAME`, lines ended by '\n'
  std::vector<OptionSpec> options = {};
  std::size_t minArguments = 0;
  std::size_t maxArguments = 0;
  // Writes the command's results (standard output or files) and returns, or
  // throws: UsageError (status 2), CommandFailure (its status), anything else (status 1).
  std::function<void(const Arguments&)> run = {};
  // A command such as `board` whose first argument names one of these; the
  // rest of the line belongs to the chosen one.
  std::vector<CommandSpec> subcommands = {};
};

}  // namespace varnholt::cli
