// SPDX-License-Identifier: GPL-3.0-or-later
#include "command/arguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "tables/read_int_text.h"

namespace varnholt::cli {

namespace {

// The value of a text ReadIntText takes as valid, without its wrap-around:
// nothing when it does not fit 64 bits.
std::optional<std::int64_t> ExactInteger(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (text.starts_with(prefix)) {
      text.remove_prefix(prefix.size());
      base = 16;
      break;
    }
  }
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  constexpr auto Largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (magnitude > Largest) return std::nullopt;
  const auto value = static_cast<std::int64_t>(magnitude);
  return negative ? -value : value;
}

// The whole text as a finite decimal number; nothing for anything else.
std::optional<double> FiniteNumber(std::string_view text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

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

std::optional<std::int32_t> Arguments::WholeNumber(std::string_view option, std::string_view unit, std::int32_t min,
                                                   std::int32_t max) const {
  const std::optional<std::string> text = Text(option);
  if (!text) return std::nullopt;
  if (!ReadIntText(*text).valid || text->empty()) {
    throw UsageError(std::string(option) + " needs a whole number of " + std::string(unit) + ", not '" + *text + "'");
  }
  const auto value = ExactInteger(*text);
  if (!value || *value < min || *value > max) {
    throw UsageError(std::string(option) + " takes " + std::to_string(min) + " to " + std::to_string(max) + " " +
                     std::string(unit) + ", not '" + *text + "'");
  }
  return static_cast<std::int32_t>(*value);
}

std::optional<double> Arguments::Number(std::string_view option, std::string_view unit) const {
  const std::optional<std::string> text = Text(option);
  if (!text) return std::nullopt;
  const std::optional<double> value = FiniteNumber(*text);
  if (!value) {
    throw UsageError(std::string(option) + " needs a number of " + std::string(unit) + ", not '" + *text + "'");
  }
  return value;
}

std::optional<std::vector<double>> Arguments::Numbers(std::string_view option, std::string_view unit) const {
  const std::optional<std::string> text = Text(option);
  if (!text) return std::nullopt;
  std::vector<double> values;
  std::string_view rest = *text;
  for (;;) {
    const std::string_view item = rest.substr(0, rest.find(','));
    const std::optional<double> value = FiniteNumber(item);
    if (!value) {
      throw UsageError(std::string(option) + " needs numbers of " + std::string(unit) +
                       " separated by commas; '" + std::string(item) + "' is not a number");
    }
    values.push_back(*value);
    if (item.size() == rest.size()) return values;
    rest.remove_prefix(item.size() + 1);
  }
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
