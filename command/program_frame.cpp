// SPDX-License-Identifier: GPL-3.0-or-later
#include "command/program_frame.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "command/command_line.h"
#include "command/usage_text.h"
#include "command/version_text.h"
#include "errors/operation_error.h"
#include "text/control_escapes.h"

namespace varnholt::cli {

namespace {

constexpr const char* TryHelp = "Try 'varnholt --help'.\n";

// `help [COMMAND [SUBCOMMAND]]`, over the table it is part of.
CommandSpec HelpCommand(const std::vector<CommandSpec>& commands) {
  return {
      .name = "help",
      .synopsis = "[COMMAND [SUBCOMMAND]]",
      .summary = "show the help of a command, or this overview",
      .description = "Shows how COMMAND is called and what its options mean; without\n"
                     "COMMAND, the overview of all commands.\n",
      .options = {},
      .minArguments = 0,
      .maxArguments = 2,
      .run =
          [&commands](const Arguments& arguments) {
            if (arguments.Positionals().empty()) {
              std::cout << OverviewText(commands);
              return;
            }
            std::vector<std::string> asked = arguments.Positionals();
            asked.push_back("--help");
            const CommandLine line = ParseCommandLine(commands, asked);
            std::cout << CommandHelpText(line.path);
          },
  };
}

// Flushes standard output; false with errno set when anything written to it failed.
bool StandardOutputWritten() {
  const bool streamGood = static_cast<bool>(std::cout.flush());
  const int streamErrno = errno;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return false;
  if (!streamGood) {
    errno = streamErrno;
    return false;
  }
  return true;
}

int Run(const std::vector<CommandSpec>& commands, const std::vector<std::string>& arguments) {
  const CommandLine line = ParseCommandLine(commands, arguments);
  switch (line.ask) {
    case CommandLine::Ask::Version: std::cout << VersionText("varnholt"); break;
    case CommandLine::Ask::Help:
      std::cout << (line.path.empty() ? OverviewText(commands) : CommandHelpText(line.path));
      break;
    case CommandLine::Ask::Run: line.Command()->run(line.arguments); break;
  }
  return ExitDone;
}

}  // namespace

int RunProgram(int argc, char** argv, std::vector<CommandSpec> commands) {
  commands.push_back(HelpCommand(commands));
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  int status = ExitFailed;
  try {
    status = Run(commands, arguments);
  } catch (const UsageError& error) {
    std::cout.flush();
    std::cerr << "varnholt: " << EscapeControls(error.what()) << '\n' << TryHelp;
    return ExitWrongUsage;
  } catch (const CommandFailure& error) {
    std::cerr << "varnholt: " << EscapeControls(error.what()) << '\n';
    status = error.status();
  } catch (const OperationError& error) {
    std::cerr << "varnholt: " << EscapeControls(ErrorBoxText(error.what())) << '\n';
  } catch (const std::exception& error) {
    std::cerr << "varnholt: " << EscapeControls(error.what()) << '\n';
  }
  if (!StandardOutputWritten()) {
    std::cerr << "varnholt: standard output: " << std::strerror(errno) << '\n';
    return ExitFailed;
  }
  return status;
}

}  // namespace varnholt::cli
