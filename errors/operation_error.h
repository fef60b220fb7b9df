// SPDX-License-Identifier: GPL-3.0-or-later
// An error raised inside an operation; the window shows its message in the
// error box, the command line after "varnholt: ". No dependencies, so any
// layer may raise it.
#pragma once

#include <stdexcept>
#include <string>

namespace varnholt {

class OperationError : public std::runtime_error {
 public:
  explicit OperationError(const std::string& message) : std::runtime_error(message) {}
};

// The text an error box shows for a message: a full stop is appended when the
// message's last character comes after "." in character order (every byte of a
// non-ASCII UTF-8 character does).
inline std::string ErrorBoxText(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

}  // namespace varnholt
