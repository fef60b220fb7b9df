// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/report_pieces.h"

#include <charconv>

#include "dsp/report_numbers.h"
#include "tables/fixed_text.h"

namespace varnholt {
namespace {

constexpr std::string_view ErrorText = "Error   ";

void AppendDb(std::string& out, double level, int width) { out += FixedText(level, width, 2); }

// The index right-aligned in 3 characters (1000 and above take more), then ":  ".
void AppendIndex(std::string& out, std::int64_t index) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
  const auto length = static_cast<std::size_t>(end - digits);
  if (length < 3) out.append(3 - length, ' ');
  out.append(digits, length);
  out += ":  ";
}

void AppendDbThenRaw(std::string& out, float value) {
  if (const auto level = ReplyLevelDb(value)) {
    AppendDb(out, *level, 4);
  } else {
    out += ErrorText;
  }
  out += "dB = X ";
  out += FixedText(value, 8, 4);
}

}  // namespace

void AppendGainPiece(std::string& out, std::int64_t index, float value) {
  AppendIndex(out, index);
  AppendDbThenRaw(out, value);
}

void AppendFrequencyGainPiece(std::string& out, std::int64_t index, const std::string& frequency, float value) {
  AppendIndex(out, index);
  out += frequency;
  out += "Hz  ";
  AppendDbThenRaw(out, value);
}

void AppendMagnitudePiece(std::string& out, std::int64_t index, const std::string& frequency, float value,
                          std::int32_t kneeCalibration) {
  AppendIndex(out, index);
  out += frequency;
  out += "Hz  ";
  if (const auto level = ReplyLevelDb(value)) {
    AppendDb(out, *level, 8);
    out += "dB = ";
    AppendDb(out, KneeCalibratedDb(*level, kneeCalibration), 8);
  } else {
    out += ErrorText;
    out += "dB = ";
    out += ErrorText;
  }
  out += "dB (";
  out += FixedText(value, 15, 0);
  out += ')';
}

}  // namespace varnholt
