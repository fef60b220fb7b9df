#include "cli/command_line.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "tables/read_int_text.h"

namespace varnholt::cli {

namespace {

Command CommandNamed(std::string_view name) {
  if (name == "block") return Command::Block;
  if (name == "plot") return Command::Plot;
  if (name == "process") return Command::Process;
  return Command::None;
}

std::size_t PositionalCount(Command command) { return command == Command::Process ? 3 : 1; }

bool IsHelp(std::string_view argument) { return argument == "--help" || argument == "-h"; }

std::int32_t CalibrationValue(std::string_view text) {
  const IntReading reading = ReadIntText(text);
  if (!reading.valid || text.empty()) {
    throw UsageError(Command::None, "--calibration needs a whole number of dB, not '" + std::string(text) + "'");
  }
  return reading.value;
}

double FullScaleValue(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    throw UsageError(Command::None, "--full-scale needs a number of dB SPL, not '" + std::string(text) + "'");
  }
  return value;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  const std::string_view tail = text.substr(text.size() - ending.size());
  for (std::size_t i = 0; i < ending.size(); ++i) {
    const char c = tail[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != ending[i]) return false;
  }
  return true;
}

// Reads the options and positional arguments that follow the command name.
class OptionReader {
 public:
  OptionReader(Command command, std::span<const std::string> arguments)
      : command_(command), arguments_(arguments) {}

  void ReadInto(CommandLine& line) {
    bool optionsEnded = false;
    while (next_ < arguments_.size()) {
      const std::string& argument = arguments_[next_++];
      if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
        line.files.push_back(argument);
      } else if (argument == "--") {
        optionsEnded = true;
      } else {
        ReadOption(argument, line);
      }
    }
  }

 private:
  void ReadOption(const std::string& argument, CommandLine& line) {
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const bool takesCalibration = command_ == Command::Block || command_ == Command::Plot;
    if (name == "--calibration" && takesCalibration) {
      line.calibration = CalibrationValue(Value(argument, equals));
    } else if ((name == "-o" || name == "--output") && command_ == Command::Plot) {
      line.output = Value(argument, equals);
      if (line.output.empty()) Fail("-o needs a file name");
    } else if (name == "--full-scale" && command_ == Command::Process) {
      line.fullScaleDbSpl = FullScaleValue(Value(argument, equals));
    } else {
      Fail("unknown option '" + argument + "'");
    }
  }

  std::string Value(const std::string& argument, std::size_t equals) {
    if (equals != std::string::npos) return argument.substr(equals + 1);
    if (next_ >= arguments_.size()) Fail(argument + " needs a value");
    return arguments_[next_++];
  }

  [[noreturn]] void Fail(const std::string& message) const { throw UsageError(command_, message); }

  Command command_;
  std::span<const std::string> arguments_;
  std::size_t next_ = 0;
};

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string> arguments) {
  CommandLine line;
  if (arguments.empty()) throw UsageError(Command::None, "no command given");
  const std::string& first = arguments.front();
  if (IsHelp(first) || first == "--version") {
    if (arguments.size() > 1) throw UsageError(Command::None, "unexpected argument '" + arguments[1] + "'");
    line.help = IsHelp(first);
    line.version = !line.help;
    return line;
  }
  line.command = CommandNamed(first);
  if (line.command == Command::None) {
    const bool looksLikeOption = first.size() > 1 && first[0] == '-';
    throw UsageError(Command::None, (looksLikeOption ? "unknown option '" : "unknown command '") + first + "'");
  }
  const std::span<const std::string> rest = arguments.subspan(1);
  for (const std::string& argument : rest) {
    if (argument == "--") break;
    if (IsHelp(argument)) {
      line.help = true;
      return line;
    }
  }
  try {
    OptionReader(line.command, rest).ReadInto(line);
  } catch (const UsageError& error) {
    throw UsageError(line.command, error.what());
  }
  const std::size_t wanted = PositionalCount(line.command);
  if (line.files.size() < wanted) throw UsageError(line.command, "missing arguments");
  if (line.files.size() > wanted) {
    throw UsageError(line.command, "unexpected argument '" + line.files[wanted] + "'");
  }
  if (line.command == Command::Plot) {
    if (line.output.empty()) throw UsageError(line.command, "plot needs -o OUT.svg or -o OUT.png");
    if (!EndsWithIgnoringCase(line.output, ".svg") && !EndsWithIgnoringCase(line.output, ".png")) {
      throw UsageError(line.command, "the plot's file name must end in .svg or .png: '" + line.output + "'");
    }
  }
  return line;
}

}  // namespace varnholt::cli
