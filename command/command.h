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

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "errors/usage_error.h"

namespace varnholt::cli {

struct OptionSpec {
  std::string_view name;       // "--calibration"
  std::string_view valueName;  // "DB"; empty for a flag that takes no value
  std::string_view help;       // one line for the help text
  std::string_view alias = {};  // a short form such as "-o", or empty
};

// What the parser found on the command line for one command.
class Arguments {
 public:
  Arguments() = default;
  Arguments(std::vector<std::string> positionals, std::vector<std::pair<std::string, std::string>> options)
      : positionals_(std::move(positionals)), options_(std::move(options)) {}

  const std::vector<std::string>& Positionals() const { return positionals_; }
  // The i-th argument, or `fallback` when fewer were given.
  std::string Positional(std::size_t i, std::string fallback = {}) const;

  // Whether the option (its long name) was given, with or without a value.
  bool Has(std::string_view option) const;
  // The option's value as typed; the last one counts when given twice.
  std::optional<std::string> Text(std::string_view option) const;
  // A whole number written as the tables' integer rule reads them
  // (hexadecimal after "$" or "0x" too), but read strictly: where a table
  // cell wraps around past 32 bits, an option's value outside min..max is a
  // UsageError naming the range, as is anything that does not read.
  std::optional<std::int32_t> WholeNumber(std::string_view option, std::string_view unit,
                                          std::int32_t min = std::numeric_limits<std::int32_t>::min(),
                                          std::int32_t max = std::numeric_limits<std::int32_t>::max()) const;
  // A finite decimal number; anything else is a UsageError.
  std::optional<double> Number(std::string_view option, std::string_view unit) const;
  // One of `choices`; anything else is a UsageError listing them.
  std::optional<std::string> Choice(std::string_view option, std::initializer_list<std::string_view> choices) const;

 private:
  std::vector<std::string> positionals_;
  std::vector<std::pair<std::string, std::string>> options_;  // long name, value ("" for a flag)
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
