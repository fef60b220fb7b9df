// SPDX-License-Identifier: GPL-3.0-or-later
#include "command/usage_text.h"

#include <algorithm>

namespace varnholt::cli {

namespace {

// Rows of "  LEFT  RIGHT" with the right column aligned; lines of a
// several-line right text are indented to that column.
std::string Columns(const std::vector<std::pair<std::string, std::string_view>>& rows) {
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  std::string text;
  for (const auto& [left, right] : rows) {
    std::string line = "  " + left + std::string(width - left.size() + 2, ' ');
    for (const char c : right) {
      line += c;
      if (c == '\n') line += std::string(width + 4, ' ');
    }
    text += line + '\n';
  }
  return text;
}

std::string OptionLeft(const OptionSpec& option) {
  std::string left(option.alias);
  if (!left.empty()) left += ", ";
  left += option.name;
  if (!option.valueName.empty()) (left += ' ') += option.valueName;
  return left;
}

std::string CommandRows(std::span<const CommandSpec> commands) {
  std::vector<std::pair<std::string, std::string_view>> rows;
  for (const CommandSpec& command : commands) rows.emplace_back(std::string(command.name), command.summary);
  return Columns(rows);
}

}  // namespace

std::string OverviewText(std::span<const CommandSpec> commands) {
  return "usage: varnholt COMMAND [ARGUMENTS...]\n"
         "       varnholt help [COMMAND]\n"
         "       varnholt --help | --version\n"
         "\n"
         "Checks, fits and programs a two-ear 16-band compressor from its .HAC\n"
         "configuration files, and runs the simulated board.\n"
         "\n"
         "Commands:\n" +
         CommandRows(commands) +
         "\n"
         "'varnholt help COMMAND' or 'varnholt COMMAND --help' shows a command's\n"
         "arguments and options.\n"
         "\n"
         "Exit status: 0 done, 1 a file could not be read or written, a level\n"
         "overflowed or the board did not answer, 2 a wrong command line or input.\n";
}

std::string CommandHelpText(std::span<const CommandSpec* const> path) {
  std::string name = "varnholt";
  for (const CommandSpec* command : path) (name += ' ') += command->name;
  const CommandSpec& command = *path.back();
  std::string text = "usage: ";
  text += name;
  if (!command.synopsis.empty()) (text += ' ') += command.synopsis;
  text += '\n';
  if (!command.description.empty()) (text += '\n') += command.description;
  if (!command.subcommands.empty()) (text += "\nCommands:\n") += CommandRows(command.subcommands);
  if (!command.options.empty()) {
    std::vector<std::pair<std::string, std::string_view>> rows;
    for (const OptionSpec& option : command.options) rows.emplace_back(OptionLeft(option), option.help);
    (text += "\nOptions:\n") += Columns(rows);
  }
  return text;
}

}  // namespace varnholt::cli
