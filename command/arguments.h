// SPDX-License-Identifier: GPL-3.0-or-later
// The options and arguments the command-line parser found for one command,
// read as typed values.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "errors/usage_error.h"

namespace varnholt::cli {

// What the parser found on the command line for one command.
class Arguments {
 public:
  Arguments() = default;
  Arguments(std::vector<std::string> positionals, std::vector<std::pair<std::string, std::string>> options)
      : positionals_(std::move(positionals)), options_(std::move(options)) {}

  const std::vector<std::string>& Positionals() const { return positionals_; }
  // The i-th argument, or `fallback` when fewer were given.
  std::string Positional(std::size_t i, std::string fallback = {}) const;

  // Whether the option (its long name) was given, with or without a value.
  bool Has(std::string_view option) const;
  // The option's value as typed; the last one counts when given twice.
  std::optional<std::string> Text(std::string_view option) const;
  // A whole number written as the tables' integer rule reads them
  // (hexadecimal after "$" or "0x" too), but read strictly: where a table
  // cell wraps around past 32 bits, an option's value outside min..max is a
  // UsageError naming the range, as is anything that does not read.
  std::optional<std::int32_t> WholeNumber(std::string_view option, std::string_view unit,
                                          std::int32_t min = std::numeric_limits<std::int32_t>::min(),
                                          std::int32_t max = std::numeric_limits<std::int32_t>::max()) const;
  // A finite decimal number; anything else is a UsageError.
  std::optional<double> Number(std::string_view option, std::string_view unit) const;
  // Finite decimal numbers separated by commas; anything else is a UsageError
  // naming the item that does not read.
  std::optional<std::vector<double>> Numbers(std::string_view option, std::string_view unit) const;
  // One of `choices`; anything else is a UsageError listing them.
  std::optional<std::string> Choice(std::string_view option, std::initializer_list<std::string_view> choices) const;

 private:
  std::vector<std::string> positionals_;
  std::vector<std::pair<std::string, std::string>> options_;  // long name, value ("" for a flag)
};

}  // namespace varnholt::cli
