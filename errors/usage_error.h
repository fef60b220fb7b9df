// SPDX-License-Identifier: GPL-3.0-or-later
// A command line that cannot be run: the program prints the reason and
// "Try 'varnholt --help'." on stderr and ends with status 2. No dependencies.
#pragma once

#include <stdexcept>

namespace varnholt {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace varnholt
