// SPDX-License-Identifier: GPL-3.0-or-later
// A command that could not be carried out (a file that cannot be read or
// written, input that makes no sense); the program reports the message on
// one line and ends with the failure's status.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace varnholt {

inline constexpr int ExitDone = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitWrongUsage = 2;

class CommandFailure : public std::runtime_error {
 public:
  explicit CommandFailure(const std::string& message, int status = ExitFailed)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// "<path>: <reason>"
inline CommandFailure FileFailure(const std::filesystem::path& path, const std::string& reason) {
  return CommandFailure(path.string() + ": " + reason);
}

// Input a command was given that it cannot use (a bad audiogram line, say):
// status 2 like a wrong command line, but without the pointer to --help.
inline CommandFailure BadInput(const std::string& message) { return CommandFailure(message, ExitWrongUsage); }

}  // namespace varnholt
