// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/max_output_levels.h"

#include "fitting/level_conversions.h"
#include "tables/ear_table.h"
#include "tables/read_int_text.h"
#include "tables/table_layout.h"

namespace varnholt::fitting {

MaxOutputLevels MaxOutputLevelsOf(const Configuration& configuration) {
  EarTable left, right;
  ApplyCells(configuration, left, right);
  MaxOutputLevels levels;
  for (Ear ear : BothEars) {
    const EarTable& table = ear == Ear::Left ? left : right;
    for (int band = 1; band <= BandCount; ++band) {
      const IntReading row = ReadIntText(table.Cell(band, MaxOutputRow));
      if (!row.valid) continue;
      const double hz = BandFrequency(band, SampleRate);
      levels[EarIndex(ear)].push_back({hz, EardrumDbSplToHl(hz, row.value)});
    }
  }
  return levels;
}

}  // namespace varnholt::fitting
