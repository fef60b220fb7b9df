// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/prescription_fit.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "dsp/param_block.h"
#include "tables/ratios.h"
#include "tables/read_int_text.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::fitting {
namespace {

TEST(FittedRows, RoundHalvesAwayFromZeroAndClampToTheEditingRanges) {
  const struct {
    GainTargets targets;
    BandRows rows;  // maxOutput, highGain, knee, lowGain
  } cases[] = {
      {{0, 0, 0}, {95, 0, 65, 0}},
      {{20, 12, 0}, {95, 0, 77, 20}},                // FIG6 at 40 dB HL
      {{2.5, 0.5, 0.5}, {96, 1, 66, 3}},             // halves go up
      {{2.49, 0.49, 0.49}, {95, 0, 65, 2}},
      {{70, 73, 46.166397}, {130, 40, 129, 40}},     // FIG6 at 120 dB HL: every row at its limit
      {{45, 30, 10}, {105, 10, 95, 40}},
  };
  for (const auto& c : cases) {
    const BandRows rows = RowsFor(c.targets);
    SCOPED_TRACE(c.targets.g40);
    EXPECT_EQ(rows.maxOutput, c.rows.maxOutput);
    EXPECT_EQ(rows.highGain, c.rows.highGain);
    EXPECT_EQ(rows.knee, c.rows.knee);
    EXPECT_EQ(rows.lowGain, c.rows.lowGain);
  }
}

TEST(FittedRows, GiveTheTargetsAtFortySixtyFiveAndNinetyFiveWhereTheyFit) {
  // Up to 60 dB HL every FIG6 target fits the rows; the rows are whole
  // decibels, so a target is met to within half a decibel.
  constexpr double rounding = 0.5 + 1e-9;
  for (double threshold = -10; threshold <= 60; threshold += 2.5) {
    SCOPED_TRACE(threshold);
    const GainTargets targets = Fig6Targets(threshold);
    const BandRows rows = RowsFor(targets);
    EXPECT_NEAR(BoardGainDb(rows, SoftDbSpl), targets.g40, rounding);
    EXPECT_NEAR(BoardGainDb(rows, 30), targets.g40, rounding);  // soft sounds below 40 too
    EXPECT_NEAR(BoardGainDb(rows, MediumDbSpl), targets.g65, rounding);
    EXPECT_NEAR(BoardGainDb(rows, LoudDbSpl), targets.g95, rounding);
  }
}

TEST(UnreachableTargets, OneLinePerBandAndEarNamingWhatIsMissed) {
  const Audiogram mild{{{250, 40}}, {{250, 40}}};
  EXPECT_TRUE(UnreachableTargetWarnings(Prescribe(Rule::Fig6, mild)).empty());
  EXPECT_TRUE(UnreachableTargetWarnings(Prescribe(Rule::NalR, mild)).empty());

  // The right ear falls from 40 dB HL at 4000 Hz to 80 at 6000 Hz. At 5250 Hz
  // (66.8 dB HL) G40 is 43.4, more than L-Gain holds. From 6000 Hz up (80 dB HL)
  // G40 is 50 and, with L-Gain at 40, the knee (106) is not reached at 65 dB SPL,
  // so G65 41 is missed too; G95 17.5 is met by H-Gain 17.
  const Audiogram steep{{{250, 40}}, {{4000, 40}, {6000, 80}}};
  const std::vector<std::string> warnings = UnreachableTargetWarnings(Prescribe(Rule::Fig6, steep));
  ASSERT_EQ(warnings.size(), 10u);  // right ear, bands 7 to 16
  EXPECT_EQ(warnings[0], "right ear, band 7 (5250 Hz): the board cannot reach G40 43.4 dB (gets 40.0)");
  EXPECT_EQ(warnings[1],
            "right ear, band 8 (6000 Hz): the board cannot reach G40 50.0 dB (gets 40.0), G65 41.0 dB (gets 40.0)");
  EXPECT_EQ(warnings.back().rfind("right ear, band 16 (12000 Hz): ", 0), 0u);
}

TEST(FittedConfiguration, LoadsBackIntoTheBlockProgrammingSends) {
  const Audiogram audiogram{{{500, 20}, {2000, 45}, {8000, 70}}, {{1000, 60}}};
  const Prescription prescription = Prescribe(Rule::Fig6, audiogram);
  test_support::TemporaryFolder folder;
  const auto file = folder / "fit.HAC";
  SaveConfigurationFile(file, ConfigurationOf(prescription, 3, 12));

  const Configuration loaded = LoadConfigurationFile(file);
  EXPECT_EQ(loaded.attack, "3");
  EXPECT_EQ(loaded.release, "12");
  EXPECT_EQ(loaded.kneeCalibration, "100");
  EarTable left, right;
  ApplyCells(loaded, left, right);
  const std::int32_t calibration = KneeCalibrationFromText(loaded.kneeCalibration, 0);
  const ParamBlock block = BuildParamBlock(left, right, loaded.attack, loaded.release, calibration);

  const auto factor = [&](int index) { return std::bit_cast<float>(block[index]); };
  for (int band = 1; band <= BandCount; ++band) {
    SCOPED_TRACE(band);
    for (Ear ear : BothEars) {
      const EarTable& table = ear == Ear::Left ? left : right;
      const BandRows& rows = prescription.Of(ear)[band - 1].rows;
      EXPECT_EQ(factor(GainWord(ear, GainRow::High, band - 1)), LevelFactor(rows.highGain));
      EXPECT_EQ(factor(GainWord(ear, GainRow::Low, band - 1)), LevelFactor(rows.lowGain));
      EXPECT_EQ(factor(KneeWord(ear, band - 1)), LevelFactor(rows.knee + 100));
      EXPECT_EQ(table.Cell(band, MaxOutputRow), std::to_string(rows.maxOutput));
      EarTable recomputed = table;
      RecomputeRatios(recomputed, band);
      EXPECT_EQ(table.Cell(band, HighRatioRow), recomputed.Cell(band, HighRatioRow));
      EXPECT_EQ(table.Cell(band, LowRatioRow), recomputed.Cell(band, LowRatioRow));
      EXPECT_NE(table.Cell(band, LowRatioRow), "");
    }
  }
  EXPECT_EQ(block[AttackWord], 3u);
  EXPECT_EQ(block[ReleaseWord], 12u);
  // Band 3 (2250 Hz) of the left ear: 47.1 dB HL between 2000 and 8000 Hz, G40 27.1.
  EXPECT_EQ(left.Cell(3, LowGainRow), "27");
}

}  // namespace
}  // namespace varnholt::fitting
