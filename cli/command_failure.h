// A command that could not be carried out (a file that cannot be read or
// written); the program reports the message on one line, exit status 1.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace varnholt::cli {

class CommandFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "<path>: <reason>"
inline CommandFailure FileFailure(const std::filesystem::path& path, const std::string& reason) {
  return CommandFailure(path.string() + ": " + reason);
}

}  // namespace varnholt::cli
