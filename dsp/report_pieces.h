// SPDX-License-Identifier: GPL-3.0-or-later
// The value texts and pieces the read-back reports are made of.
#pragma once

#include <cstdint>
#include <string>

namespace varnholt {

// Each appends its piece to `out`, the dB by ReplyLevelDb (dsp/report_numbers.h):
// "Error   " where it gives none, and a NaN value throws
// OperationError("Invalid floating point operation").

// index + ":  " + dB + "dB = X " + raw.
void AppendGainPiece(std::string& out, std::int64_t index, float value);
// index + ":  " + frequency + "Hz  " + dB + "dB = X " + raw.
void AppendFrequencyGainPiece(std::string& out, std::int64_t index, const std::string& frequency, float value);
// index + ":  " + frequency + "Hz  " + wide dB + "dB = " + calibrated dB + "dB (" + magnitude + ")".
void AppendMagnitudePiece(std::string& out, std::int64_t index, const std::string& frequency, float value,
                          std::int32_t kneeCalibration);

}  // namespace varnholt
