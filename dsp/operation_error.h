// An error raised inside an operation; the window shows its message in the error box.
#pragma once

#include <stdexcept>
#include <string>

namespace varnholt {

class OperationError : public std::runtime_error {
 public:
  explicit OperationError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace varnholt
