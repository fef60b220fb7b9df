// Start-up lay-out of the two ear tables: band frequencies, row labels, column widths.
#pragma once

#include "tables/ear_table.h"

namespace varnholt {

// (samplingRate / 2) * band / 16, rounded to nearest, halves to even.
int BandFrequency(int band, double samplingRate);

// Pixel width of a grid column: 150 for the labels, 40 for bands 1..12, 50 for 13..16.
int ColumnWidth(int column);

// Writes the frequency row and the seven labels into both tables (left first).
void LayOutEarTables(EarTable& left, EarTable& right, double samplingRate);

}  // namespace varnholt
