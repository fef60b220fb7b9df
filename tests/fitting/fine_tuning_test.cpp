// SPDX-License-Identifier: GPL-3.0-or-later
// Fine tuning moves exactly the rows of its speech level, in the chosen bands,
// by the tables' rules.
#include "fitting/fine_tuning.h"

#include <gtest/gtest.h>

#include <string>

#include "tables/ratios.h"
#include "tables/read_int_text.h"

namespace varnholt::fitting {
namespace {

// Every band: Max Output 100, H-Gain 10, TK Output 60, L-Gain 20.
EarTable Table(int maxOutput = 100, int highGain = 10, int knee = 60, int lowGain = 20) {
  EarTable table;
  for (int band = 1; band <= BandCount; ++band) {
    table.SetCell(band, MaxOutputRow, std::to_string(maxOutput));
    table.SetCell(band, HighGainRow, std::to_string(highGain));
    table.SetCell(band, KneeRow, std::to_string(knee));
    table.SetCell(band, LowGainRow, std::to_string(lowGain));
    RecomputeRatios(table, band);
  }
  return table;
}

struct Rows {
  int maxOutput, highGain, knee, lowGain;
};

Rows RowsOf(const EarTable& table, int band) {
  return {ReadCellInt(table, band, MaxOutputRow), ReadCellInt(table, band, HighGainRow),
          ReadCellInt(table, band, KneeRow), ReadCellInt(table, band, LowGainRow)};
}

TEST(FineTuning, EachHandleMovesItsRowsInTheChosenBandsOnly) {
  const struct {
    TuningHandle handle;
    int step;
    Rows tuned;
  } cases[] = {
      {TuningHandle::Soft, +1, {100, 10, 60, 21}},    {TuningHandle::Soft, -1, {100, 10, 60, 19}},
      {TuningHandle::Medium, +1, {100, 10, 61, 20}},  {TuningHandle::Medium, -1, {100, 10, 59, 20}},
      {TuningHandle::Loud, +1, {101, 11, 60, 20}},    {TuningHandle::Loud, -1, {99, 9, 60, 20}},
      {TuningHandle::Overall, +1, {101, 11, 61, 21}}, {TuningHandle::Overall, -1, {99, 9, 59, 19}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(TuningHandleName(c.handle)) + (c.step > 0 ? " up" : " down"));
    EarTable table = Table();
    EXPECT_TRUE(FineTune(table, c.handle, 3, 5, c.step));
    for (int band = 1; band <= BandCount; ++band) {
      const Rows rows = RowsOf(table, band);
      const Rows expected = band >= 3 && band <= 5 ? c.tuned : Rows{100, 10, 60, 20};
      EXPECT_EQ(rows.maxOutput, expected.maxOutput) << band;
      EXPECT_EQ(rows.highGain, expected.highGain) << band;
      EXPECT_EQ(rows.knee, expected.knee) << band;
      EXPECT_EQ(rows.lowGain, expected.lowGain) << band;
    }
    EarTable recomputed = table;
    RecomputeRatios(recomputed, 4);
    EXPECT_EQ(table.Cell(4, HighRatioRow), recomputed.Cell(4, HighRatioRow)) << "ratios follow the rows";
    EXPECT_EQ(table.Cell(4, LowRatioRow), recomputed.Cell(4, LowRatioRow)) << "ratios follow the rows";
  }
}

TEST(FineTuning, RowsStopAtTheirLimitsAndTheCeilingStaysAboveTheKnee) {
  EarTable atTop = Table(130, 40, 129, 40);
  EXPECT_FALSE(FineTune(atTop, TuningHandle::Overall, 1, BandCount, +1));
  EarTable atBottom = Table(100, 0, 0, 0);
  EXPECT_FALSE(FineTune(atBottom, TuningHandle::Soft, 1, BandCount, -1));
  // Loud down with the ceiling just above the knee: the ceiling stays above it.
  EarTable tight = Table(61, 10, 60, 20);
  EXPECT_TRUE(FineTune(tight, TuningHandle::Loud, 1, 1, -1));
  EXPECT_EQ(RowsOf(tight, 1).maxOutput, 61);
  EXPECT_EQ(RowsOf(tight, 1).highGain, 9);
  // Overall up from a ceiling at its top: the knee still fits below it.
  EarTable ceiling = Table(130, 10, 129, 20);
  EXPECT_TRUE(FineTune(ceiling, TuningHandle::Overall, 1, 1, +1));
  EXPECT_EQ(RowsOf(ceiling, 1).knee, 129);
  EXPECT_EQ(RowsOf(ceiling, 1).lowGain, 21);
  // An empty range changes nothing.
  EarTable table = Table();
  EXPECT_FALSE(FineTune(table, TuningHandle::Overall, 5, 4, +1));
}

}  // namespace
}  // namespace varnholt::fitting
