// SPDX-License-Identifier: GPL-3.0-or-later
// The 98-word parameter block built from both ear tables and the three edits.
#pragma once

#include <cstdint>
#include <string_view>

#include "dsp/dsp_link.h"
#include "tables/ear_table.h"

namespace varnholt {

// 10^(level/20) in double, rounded to single precision; throws
// OperationError("Floating point overflow") beyond the single range.
float LevelFactor(std::int64_t levelDb);

// Words 1..64 gains (below 0.1 sent as 0.0), 65..96 knees (+ kneeCalibration),
// 97 attack, 98 release. Throws OperationError before anything is sent.
ParamBlock BuildParamBlock(const EarTable& left, const EarTable& right, std::string_view attackText,
                           std::string_view releaseText, std::int32_t kneeCalibration);

}  // namespace varnholt
