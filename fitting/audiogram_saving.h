// SPDX-License-Identifier: GPL-3.0-or-later
// An audiogram written as the CSV file that ReadAudiogramFile reads
// (frequency,left,right, then left_bc,right_bc and left_ucl,right_ucl where
// there are such values; an empty cell where nothing was measured).
#pragma once

#include <filesystem>
#include <string>

#include "fitting/audiogram.h"

namespace varnholt::fitting {

// One row per frequency of either ear, in rising order; numbers as short as
// they read back exactly.
std::string FormatAudiogramCsv(const Audiogram& audiogram);

// Refuses an audiogram that would not read back (no air threshold in either
// ear: AudiogramError, nothing written); writes through the one safe replacement
// (OperationError "<path>: <reason>").
void SaveAudiogramFile(const std::filesystem::path& path, const Audiogram& audiogram);

}  // namespace varnholt::fitting
