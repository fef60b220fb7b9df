// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up lay-out of the two ear tables: band frequencies and row labels.
#pragma once

#include "tables/ear_table.h"

namespace varnholt {

// (samplingRate / 2) * band / BandCount, rounded to nearest, halves to even.
int BandFrequency(int band, double samplingRate);

// Writes the frequency row and the seven labels into both tables (left first).
void LayOutEarTables(EarTable& left, EarTable& right, double samplingRate);

}  // namespace varnholt
