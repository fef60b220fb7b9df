// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/read_int_text.h"

#include <cstdint>

namespace varnholt {

namespace {

// Value of c as a digit in the given base, or -1.
int DigitValue(char c, std::uint32_t base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16) {
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  }
  return -1;
}

}  // namespace

// Digits accumulate modulo 2^32, as in a 32-bit register, and the result is
// that bit pattern read as a signed number: "4294967297" reads as 1 and
// "2147483648" as -2147483648. Nothing here can overflow.
IntReading ReadIntText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;

  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }

  std::uint32_t base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }

  std::uint32_t magnitude = 0;
  bool anyDigit = false;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) {
      // Stopped early: the digits so far, without the sign.
      return {static_cast<std::int32_t>(magnitude), false};
    }
    magnitude = magnitude * base + static_cast<std::uint32_t>(digit);
    anyDigit = true;
  }
  if (!anyDigit) return {static_cast<std::int32_t>(magnitude), false};
  if (negative) magnitude = 0u - magnitude;
  return {static_cast<std::int32_t>(magnitude), true};
}

std::int32_t ReadCellInt(const EarTable& table, int column, int row) {
  return ReadIntText(table.Cell(column, row)).value;
}

std::int32_t KneeCalibrationFromText(std::string_view text, std::int32_t current) {
  const IntReading reading = ReadIntText(text);
  return reading.valid ? reading.value : current;
}

}  // namespace varnholt
