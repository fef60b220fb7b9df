// varnholt: checks a compressor fitting without the window.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_failure.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/usage_text.h"
#include "dsp/operation_error.h"

namespace {

constexpr int Done = 0;
constexpr int Failed = 1;
constexpr int WrongUsage = 2;

// The window's error box rule: a full stop is appended when the message's
// last character comes after the full stop in character order.
std::string WithFullStop(std::string message) {
  if (!message.empty() && message.back() > '.') message += '.';
  return message;
}

int Run(const varnholt::cli::CommandLine& line) {
  using varnholt::cli::Command;
  if (line.version) {
    std::cout << "varnholt " << VARNHOLT_VERSION << '\n';
  } else if (line.help) {
    std::cout << varnholt::cli::UsageText(line.command);
  } else if (line.command == Command::Block) {
    varnholt::cli::RunBlock(line, std::cout);
  } else if (line.command == Command::Plot) {
    varnholt::cli::RunPlot(line);
  } else {
    varnholt::cli::RunProcess(line);
  }
  std::cout.flush();
  return std::cout ? Done : Failed;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  try {
    return Run(varnholt::cli::ParseCommandLine(arguments));
  } catch (const varnholt::cli::UsageError& error) {
    std::cerr << "varnholt: " << error.what() << "\n\n" << varnholt::cli::UsageText(error.command());
    return WrongUsage;
  } catch (const varnholt::OperationError& error) {
    std::cerr << "varnholt: " << WithFullStop(error.what()) << '\n';
  } catch (const std::exception& error) {
    std::cerr << "varnholt: " << error.what() << '\n';
  }
  return Failed;
}
