// SPDX-License-Identifier: GPL-3.0-or-later
#include "command/command_line.h"

#include <string_view>
#include <utility>

namespace varnholt::cli {

namespace {

bool IsHelp(std::string_view argument) { return argument == "--help" || argument == "-h"; }

bool LooksLikeOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

const CommandSpec* Find(std::span<const CommandSpec> commands, std::string_view name) {
  for (const CommandSpec& command : commands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

const OptionSpec* FindOption(const CommandSpec& command, std::string_view name) {
  for (const OptionSpec& option : command.options) {
    if (option.name == name || (!option.alias.empty() && option.alias == name)) return &option;
  }
  return nullptr;
}

// Reads the options and arguments after a command's name.
class OptionReader {
 public:
  OptionReader(const CommandSpec& command, std::span<const std::string> arguments)
      : command_(command), arguments_(arguments) {}

  Arguments Read() {
    bool optionsEnded = false;
    while (next_ < arguments_.size()) {
      const std::string& argument = arguments_[next_++];
      if (optionsEnded || argument == "-" || !LooksLikeOption(argument)) {
        positionals_.push_back(argument);
      } else if (argument == "--") {
        optionsEnded = true;
      } else {
        ReadOption(argument);
      }
    }
    if (positionals_.size() < command_.minArguments) throw UsageError("missing arguments");
    if (positionals_.size() > command_.maxArguments) {
      throw UsageError("unexpected argument '" + positionals_[command_.maxArguments] + "'");
    }
    return Arguments(std::move(positionals_), std::move(options_));
  }

 private:
  void ReadOption(const std::string& argument) {
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const OptionSpec* option = FindOption(command_, name);
    if (option == nullptr) throw UsageError("unknown option '" + argument + "'");
    std::string value;
    if (option->valueName.empty()) {
      if (equals != std::string::npos) throw UsageError(std::string(option->name) + " takes no value");
    } else if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (next_ < arguments_.size()) {
      value = arguments_[next_++];
    } else {
      throw UsageError(name + " needs a value");
    }
    options_.emplace_back(std::string(option->name), std::move(value));
  }

  const CommandSpec& command_;
  std::span<const std::string> arguments_;
  std::size_t next_ = 0;
  std::vector<std::string> positionals_;
  std::vector<std::pair<std::string, std::string>> options_;
};

bool AsksForHelp(std::span<const std::string> arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--") return false;
    if (IsHelp(argument)) return true;
  }
  return false;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const CommandSpec> commands, std::span<const std::string> arguments) {
  CommandLine line;
  if (arguments.empty()) throw UsageError("no command given");
  const std::string& first = arguments.front();
  if (IsHelp(first) || first == "--version") {
    if (arguments.size() > 1) throw UsageError("unexpected argument '" + arguments[1] + "'");
    line.ask = IsHelp(first) ? CommandLine::Ask::Help : CommandLine::Ask::Version;
    return line;
  }
  std::span<const CommandSpec> choices = commands;
  std::span<const std::string> rest = arguments;
  do {
    const CommandSpec* command = Find(choices, rest.front());
    if (command == nullptr) {
      const std::string what = line.path.empty() ? "command" : std::string(line.path.back()->name) + " command";
      throw UsageError((LooksLikeOption(rest.front()) ? "unknown option '" : "unknown " + what + " '") +
                       rest.front() + "'");
    }
    line.path.push_back(command);
    rest = rest.subspan(1);
    choices = command->subcommands;
  } while (!choices.empty() && !rest.empty() && !IsHelp(rest.front()));

  if (AsksForHelp(rest)) {
    line.ask = CommandLine::Ask::Help;
    return line;
  }
  if (!choices.empty()) throw UsageError(std::string(line.path.back()->name) + " needs a command");
  line.arguments = OptionReader(*line.path.back(), rest).Read();
  return line;
}

}  // namespace varnholt::cli
