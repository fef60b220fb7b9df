// SPDX-License-Identifier: GPL-3.0-or-later
// An audiogram written as the CSV file that ReadAudiogramFile reads
// (frequency,left,right, then left_bc,right_bc and left_ucl,right_ucl where
// there are such values; an empty cell where nothing was measured).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "fitting/audiogram.h"

namespace varnholt::fitting {

// An ear's measure at a frequency as a cell reads: the number, "NR" or
// "NR 90", or empty where nothing was measured; numbers as short as they read
// back exactly.
std::string CellText(const EarThresholds& points, double frequencyHz);

struct AudiogramColumn {
  Ear ear;
  HearingMeasure measure;
};

// The columns after the frequency: both ears' air columns always (the file an
// older reader takes), bone and UCL columns where either ear has such a value.
std::vector<AudiogramColumn> AudiogramColumns(const Audiogram& audiogram);

// One row per frequency of any column, in rising order.
std::string FormatAudiogramCsv(const Audiogram& audiogram);

// Refuses an audiogram that would not read back (no air threshold in either
// ear: AudiogramError, nothing written); writes through the one safe replacement
// (OperationError "<path>: <reason>").
void SaveAudiogramFile(const std::filesystem::path& path, const Audiogram& audiogram);

}  // namespace varnholt::fitting
