// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/fine_tuning.h"

#include <algorithm>

#include "tables/level_edit.h"
#include "tables/read_int_text.h"

namespace varnholt::fitting {
namespace {

void WriteLevel(EarTable& table, int band, Row row, int level) { ApplyLevel(table, -level, band, band, row); }

void MoveRow(EarTable& table, int band, Row row, int stepDb) {
  WriteLevel(table, band, row, ReadCellInt(table, band, row) + stepDb);
}

// Max Output moved, but kept above the knee.
void MoveMaxOutput(EarTable& table, int band, int stepDb) {
  const int knee = ReadCellInt(table, band, KneeRow);
  WriteLevel(table, band, MaxOutputRow, std::max(ReadCellInt(table, band, MaxOutputRow) + stepDb, knee + 1));
}

void TuneBand(EarTable& table, TuningHandle handle, int band, int stepDb) {
  const bool soft = handle == TuningHandle::Soft || handle == TuningHandle::Overall;
  const bool medium = handle == TuningHandle::Medium || handle == TuningHandle::Overall;
  const bool loud = handle == TuningHandle::Loud || handle == TuningHandle::Overall;
  // Upwards the ceiling moves first, so that the knee has room below it;
  // downwards the knee moves first, so that the ceiling can follow it.
  if (loud && stepDb > 0) MoveMaxOutput(table, band, stepDb);
  if (medium) MoveRow(table, band, KneeRow, stepDb);
  if (loud && stepDb <= 0) MoveMaxOutput(table, band, stepDb);
  if (loud) MoveRow(table, band, HighGainRow, stepDb);
  if (soft) MoveRow(table, band, LowGainRow, stepDb);
}

}  // namespace

std::string_view TuningHandleName(TuningHandle handle) {
  switch (handle) {
    case TuningHandle::Soft:
      return "soft";
    case TuningHandle::Medium:
      return "medium";
    case TuningHandle::Loud:
      return "loud";
    case TuningHandle::Overall:
      break;
  }
  return "overall";
}

bool FineTune(EarTable& table, TuningHandle handle, int firstBand, int lastBand, int stepDb) {
  const EarTable before = table;
  for (int band = std::max(firstBand, 1); band <= std::min(lastBand, BandCount); ++band) {
    TuneBand(table, handle, band, stepDb);
  }
  for (int band = 1; band <= BandCount; ++band) {
    for (int row = 0; row < RowCount; ++row) {
      if (table.Cell(band, row) != before.Cell(band, row)) return true;
    }
  }
  return false;
}

}  // namespace varnholt::fitting
