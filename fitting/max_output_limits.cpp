// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/max_output_limits.h"

#include <algorithm>

#include "board/engine/level_scale.h"
#include "tables/read_int_text.h"

namespace varnholt::fitting {

double MaxOutputLimitDbSpl(std::string_view cell, std::int32_t kneeCalibration) {
  const std::int32_t maxOutput = ReadIntText(cell).value;
  if (maxOutput <= 0) return board::NoBandLimit;
  const double dbSpl = static_cast<double>(maxOutput) + kneeCalibration - board::LevelOffsetDb;
  return std::clamp(dbSpl, board::LowestLimitDbSpl, board::DefaultCeilingDbSpl);
}

board::OutputLimits MaxOutputLimits(const EarTable& left, const EarTable& right, std::int32_t kneeCalibration) {
  board::OutputLimits limits;
  for (const Ear ear : BothEars) {
    const EarTable& table = ear == Ear::Left ? left : right;
    for (int band = 0; band < BandCount; ++band) {
      limits.bandDbSpl[EarIndex(ear)][band] = MaxOutputLimitDbSpl(table.Cell(band + 1, MaxOutputRow), kneeCalibration);
    }
  }
  return limits;
}

}  // namespace varnholt::fitting
