// SPDX-License-Identifier: GPL-3.0-or-later
// A fitting as the programs see it: the two ear tables read from a ".HAC"
// file, the knee calibration in force, the parameter block programming sends
// and the output limits of its Max Output rows (max_output_limits.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "board/engine/output_limits.h"
#include "config/hac_file.h"
#include "protocol/dsp_protocol.h"
#include "tables/ear_table.h"
#include "tables/start_values.h"

namespace varnholt::fitting {

struct Fitting {
  EarTable left;
  EarTable right;
  std::int32_t kneeCalibration = 0;
  ParamBlock block{};
  board::OutputLimits limits;

  const EarTable& Table(Ear ear) const { return ear == Ear::Left ? left : right; }
};

// The longest attack or release time a fitting is made with, in blocks.
inline constexpr std::int32_t LongestTimeBlocks = 2000;

// A configuration's attack and release texts read as programming reads them
// (ReadIntText, validity ignored), so what shows is what is sent. Throws
// OperationError naming the time and its text when either reads outside
// 0..LongestTimeBlocks.
struct TimeBlocks {
  std::int32_t attack = 0, release = 0;
};
TimeBlocks CheckedTimeBlocks(const Configuration& configuration);

// Builds the block from the file's tables and its attack and release texts,
// with `calibration`, or else the file's knee calibration line read the way
// the knee calibration edit reads it. Throws CommandFailure when the file
// cannot be read and OperationError when a level overflows.
Fitting LoadFitting(const std::filesystem::path& hacFile, std::optional<std::int32_t> calibration);

// The same from a configuration already in memory.
Fitting FittingOf(const Configuration& configuration, std::optional<std::int32_t> calibration);

}  // namespace varnholt::fitting
