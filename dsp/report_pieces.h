// The value texts and pieces the read-back reports are made of.
#pragma once

#include <cstdint>
#include <string>

namespace varnholt {

// The index right-aligned in 3 characters (1000 and above take more).
std::string IndexText(std::int64_t index);
// index + ":  " + dB + "dB = X " + raw.
std::string GainPiece(std::int64_t index, float value);
// index + ":  " + frequency + "Hz  " + dB + "dB = X " + raw.
std::string FrequencyGainPiece(std::int64_t index, const std::string& frequency, float value);
// index + ":  " + frequency + "Hz  " + wide dB + "dB = " + calibrated dB + "dB (" + magnitude + ")".
std::string MagnitudePiece(std::int64_t index, const std::string& frequency, float value,
                           std::int32_t kneeCalibration);

}  // namespace varnholt
