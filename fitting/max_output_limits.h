// SPDX-License-Identifier: GPL-3.0-or-later
// The output limits a fitting asks for: its Max Output row as the board's
// band limits (board/engine/output_limits.h), mapped to the board's level
// scale as the TK Output row is with the knee calibration. A knee of T with
// calibration c is the factor 10^((T + c)/20) in the board's magnitude
// units, T + c - LevelOffsetDb dB SPL on its scale; so a Max Output of M is
// a limit of M + c - LevelOffsetDb dB SPL (M itself with the usual
// calibration of 100). A cell that reads as 0 or less (empty included) sets
// no limit for its band; a limit outside the range the board takes is
// brought to its nearest end. The ceiling is the board's default.
#pragma once

#include <cstdint>
#include <string_view>

#include "board/engine/output_limits.h"
#include "tables/ear_table.h"

namespace varnholt::fitting {

// The limit of one Max Output cell's text in dB SPL, or board::NoBandLimit.
double MaxOutputLimitDbSpl(std::string_view cell, std::int32_t kneeCalibration);

// Both ears' Max Output rows as band limits, with DefaultCeilingDbSpl.
board::OutputLimits MaxOutputLimits(const EarTable& left, const EarTable& right, std::int32_t kneeCalibration);

}  // namespace varnholt::fitting
