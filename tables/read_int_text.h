// SPDX-License-Identifier: GPL-3.0-or-later
// The one rule for reading text as a signed 32-bit integer.
#pragma once

#include <cstdint>
#include <string_view>

#include "tables/ear_table.h"

namespace varnholt {

struct IntReading {
  std::int32_t value = 0;
  bool valid = false;  // the whole text was an integer
};

// Leading blanks, one optional sign, decimal digits (hexadecimal after "$",
// "x", "X", "0x", "0X") to the end of the text. Never fails. Text that stops
// early gives the digits read so far without the sign (0 if none) and is not
// valid. Digits beyond 32 bits wrap modulo 2^32, read as a signed pattern.
IntReading ReadIntText(std::string_view text);

// The cell's text read by ReadIntText, validity ignored.
std::int32_t ReadCellInt(const EarTable& table, int column, int row);

// The knee calibration edit's rule: the text's value when the whole text is a
// valid integer, else the current value.
std::int32_t KneeCalibrationFromText(std::string_view text, std::int32_t current);

}  // namespace varnholt
