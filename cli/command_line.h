// What the command line asks for, read from the arguments after the program name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace varnholt::cli {

enum class Command { None, Block, Plot, Process };

// A command line that cannot be run; the program answers with its usage and status 2.
class UsageError : public std::runtime_error {
 public:
  UsageError(Command command, const std::string& message)
      : std::runtime_error(message), command_(command) {}
  Command command() const { return command_; }

 private:
  Command command_;
};

inline constexpr double DefaultFullScaleDbSpl = 100.0;

struct CommandLine {
  Command command = Command::None;
  bool help = false;     // --help, alone or after a command
  bool version = false;  // --version
  std::vector<std::string> files;          // the command's positional arguments
  std::optional<std::int32_t> calibration;  // block, plot: --calibration DB
  std::string output;                       // plot: -o OUT.svg|OUT.png
  double fullScaleDbSpl = DefaultFullScaleDbSpl;  // process: --full-scale DB
};

// Throws UsageError for an unknown command or option, a missing or surplus
// argument, or an option value that is not a number.
CommandLine ParseCommandLine(std::span<const std::string> arguments);

}  // namespace varnholt::cli
