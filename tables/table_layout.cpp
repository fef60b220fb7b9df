// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/table_layout.h"

#include <array>
#include <cmath>
#include <string>

namespace varnholt {

namespace {

constexpr std::array<const char*, RowCount> RowLabels = {
    "Freq (Hz)",   "Max Output (dB SPL)", "H-Gain (dB)", "H-CR",
    "TK Output (dB SPL)", "L-Gain (dB)", "L-CR",
};

}  // namespace

int BandFrequency(int band, double samplingRate) {
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  return static_cast<int>(std::nearbyint(samplingRate / 2 * band / BandCount));
}

void LayOutEarTables(EarTable& left, EarTable& right, double samplingRate) {
  for (int band = 1; band <= BandCount; ++band) {
    const std::string frequency = std::to_string(BandFrequency(band, samplingRate));
    left.SetCell(band, FreqRow, frequency);
    right.SetCell(band, FreqRow, frequency);
  }
  for (EarTable* table : {&left, &right}) {
    for (int row = 0; row < RowCount; ++row) table->SetCell(0, row, RowLabels[row]);
  }
}

}  // namespace varnholt
