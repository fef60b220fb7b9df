// SPDX-License-Identifier: GPL-3.0-or-later
#include <charconv>
#include <cmath>

#include "command/command.h"
#include "tables/read_int_text.h"

namespace varnholt::cli {

std::string Arguments::Positional(std::size_t i, std::string fallback) const {
  return i < positionals_.size() ? positionals_[i] : std::move(fallback);
}

bool Arguments::Has(std::string_view option) const { return Text(option).has_value(); }

std::optional<std::string> Arguments::Text(std::string_view option) const {
  std::optional<std::string> found;
  for (const auto& [name, value] : options_) {
    if (name == option) found = value;
  }
  return found;
}

std::optional<std::int32_t> Arguments::WholeNumber(std::string_view option, std::string_view unit) const {
  const std::optional<std::string> text = Text(option);
  if (!text) return std::nullopt;
  const IntReading reading = ReadIntText(*text);
  if (!reading.valid || text->empty()) {
    throw UsageError(std::string(option) + " needs a whole number of " + std::string(unit) + ", not '" + *text + "'");
  }
  return reading.value;
}

std::optional<double> Arguments::Number(std::string_view option, std::string_view unit) const {
  const std::optional<std::string> text = Text(option);
  if (!text) return std::nullopt;
  double value = 0.0;
  const char* begin = text->data();
  const char* end = begin + text->size();
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (text->empty() || error != std::errc{} || stop != end || !std::isfinite(value)) {
    throw UsageError(std::string(option) + " needs a number of " + std::string(unit) + ", not '" + *text + "'");
  }
  return value;
}

std::optional<std::string> Arguments::Choice(std::string_view option,
                                             std::initializer_list<std::string_view> choices) const {
  const std::optional<std::string> text = Text(option);
  if (!text) return std::nullopt;
  std::string listed;
  for (const std::string_view choice : choices) {
    if (*text == choice) return text;
    listed += (listed.empty() ? "" : ", ") + std::string(choice);
  }
  throw UsageError(std::string(option) + " takes one of " + listed + ", not '" + *text + "'");
}

}  // namespace varnholt::cli
