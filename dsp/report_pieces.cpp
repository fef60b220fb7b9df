#include "dsp/report_pieces.h"

#include <cmath>

#include "dsp/operation_error.h"
#include "tables/fixed_text.h"

namespace varnholt {
namespace {

const std::string ErrorText = "Error   ";

// The comparison v > 0 that decides between a level and "Error   "; a NaN
// word is an invalid operation.
bool IsPositive(float value) {
  if (std::isnan(value)) throw OperationError("Invalid floating point operation");
  return value > 0.0f;
}

double Level(float value) { return 20.0 * std::log(static_cast<double>(value)) / std::log(10.0); }

std::string DbText(float value, int width) { return IsPositive(value) ? FixedText(Level(value), width, 2) : ErrorText; }

std::string RawText(float value) { return FixedText(value, 8, 4); }

}  // namespace

std::string IndexText(std::int64_t index) {
  std::string digits = std::to_string(index);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), ' ');
  return digits;
}

std::string GainPiece(std::int64_t index, float value) {
  std::string dB = DbText(value, 4);
  return IndexText(index) + ":  " + dB + "dB = X " + RawText(value);
}

std::string FrequencyGainPiece(std::int64_t index, const std::string& frequency, float value) {
  std::string dB = DbText(value, 4);
  return IndexText(index) + ":  " + frequency + "Hz  " + dB + "dB = X " + RawText(value);
}

std::string MagnitudePiece(std::int64_t index, const std::string& frequency, float value,
                           std::int32_t kneeCalibration) {
  std::string wide = ErrorText;
  std::string calibrated = ErrorText;
  if (IsPositive(value)) {
    const double level = Level(value);
    wide = FixedText(level, 8, 2);
    calibrated = FixedText(level - kneeCalibration, 8, 2);
  }
  return IndexText(index) + ":  " + frequency + "Hz  " + wide + "dB = " + calibrated + "dB (" +
         FixedText(value, 15, 0) + ")";
}

}  // namespace varnholt
