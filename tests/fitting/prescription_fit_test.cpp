// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/prescription_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>

#include "dsp/param_block.h"
#include "fitting/level_conversions.h"
#include "fitting/prescription_limits.h"
#include "fitting/speech_audibility.h"
#include "tables/ratios.h"
#include "tables/read_int_text.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::fitting {
namespace {

TEST(FittedRows, RoundHalvesAwayFromZeroAndClampToTheEditingRangesAndTheLimits) {
  const struct {
    GainTargets targets;
    double maxOutputDbSpl;
    BandRows rows;  // maxOutput, highGain, knee, lowGain
  } cases[] = {
      {{0, 0, 0}, 110, {110, 0, 65, 0}},
      {{20, 12, 0}, 110, {110, 0, 77, 20}},             // FIG6 at 40 dB HL
      {{2.5, 0.5, 0.5}, 110.5, {111, 1, 66, 3}},        // halves go up
      {{2.49, 0.49, 0.49}, 110.49, {110, 0, 65, 2}},
      {{70, 73, 46.166397}, 150, {130, 35, 129, 40}},   // FIG6 at 120 dB HL: Max Output at the top,
                                                        // H-Gain lets 95 dB SPL out at it
      {{45, 30, 10}, 104.6, {105, 10, 95, 40}},
      {{30, 20, 15}, 100, {100, 5, 85, 30}},            // H-Gain held by Max Output
      {{40, 40, 0}, 90, {90, 0, 89, 40}},               // TK Output below Max Output
      {{5, 10, 20}, 120, {120, 5, 75, 5}},              // H-Gain no more than L-Gain
  };
  for (const auto& c : cases) {
    const BandRows rows = RowsFor(c.targets, c.maxOutputDbSpl);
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
    const BandRows rows = RowsFor(targets, HighestMaxOutputDbSpl);
    EXPECT_NEAR(BoardGainDb(rows, SoftDbSpl), targets.g40, rounding);
    EXPECT_NEAR(BoardGainDb(rows, 30), targets.g40, rounding);  // soft sounds below 40 too
    EXPECT_NEAR(BoardGainDb(rows, MediumDbSpl), targets.g65, rounding);
    EXPECT_NEAR(BoardGainDb(rows, LoudDbSpl), targets.g95, rounding);
  }
}

TEST(UnreachableTargets, OneLinePerBandAndEarNamingWhatIsMissed) {
  Audiogram mild{{{250, 40}}, {{250, 40}}};
  EXPECT_TRUE(UnreachableTargetWarnings(Prescribe(Rule::Fig6, mild)).empty());
  // The linear rule's 19 dB or so for loud sounds would carry 95 dB SPL past
  // the predicted UCLs' Max Output (106 dB SPL at 750 Hz): only G95 is held
  // back. With UCLs of 115 dB HL there is room for it.
  for (const std::string& warning : UnreachableTargetWarnings(Prescribe(Rule::NalR, mild))) {
    EXPECT_NE(warning.find(": the board cannot reach G95 "), std::string::npos) << warning;
    EXPECT_EQ(warning.find("G40"), std::string::npos) << warning;
  }
  mild.leftUcl = mild.rightUcl = {{250, 115}};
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

std::array<int, BandCount> MaxOutputRows(const Prescription& prescription, Ear ear) {
  std::array<int, BandCount> rows{};
  for (const BandFit& band : prescription.Of(ear)) rows[band.band - 1] = band.rows.maxOutput;
  return rows;
}

// Measured UCLs set Max Output through the conversion to the eardrum, so
// UCLs 10 dB lower give rows 10 dB lower; without UCLs they are predicted
// from the thresholds; neither rule lets a row above the top.
TEST(PrescribedMaxOutput, FollowsTheUclsOrTheirPredictionAndNeverPassesTheTop) {
  for (Rule rule : {Rule::Fig6, Rule::NalR}) {
    SCOPED_TRACE(RuleName(rule));
    Audiogram audiogram{{{250, 20}, {1000, 35}, {4000, 55}, {8000, 65}}, {{500, 30}, {2000, 50}}};
    audiogram.leftUcl = {{250, 105}, {1000, 100}, {4000, 105}, {8000, 100}};
    audiogram.rightUcl = {{500, 100}, {2000, 95}};
    Audiogram lower = audiogram;
    for (Ear ear : BothEars) {
      for (ThresholdPoint& point : lower.Of(ear, HearingMeasure::Ucl)) point.thresholdDbHl -= 10;
    }
    const Prescription at = Prescribe(rule, audiogram), below = Prescribe(rule, lower);
    for (Ear ear : BothEars) {
      for (int band = 0; band < BandCount; ++band) {
        EXPECT_EQ(MaxOutputRows(below, ear)[band], MaxOutputRows(at, ear)[band] - 10) << band + 1;
        const BandRows& rows = below.Of(ear)[band].rows;
        EXPECT_LE(rows.highGain, std::max(0.0, rows.maxOutput - LoudDbSpl));
        EXPECT_LT(rows.knee, rows.maxOutput);
      }
    }
    // The right ear's band 1 carries up to 843.75 Hz, where its UCL is lowest: 100 dB HL at 500 and
    // 95 at 2000 Hz, interpolated, plus 6 dB at 750 Hz to 5.5 dB at 1000 Hz to the eardrum.
    EXPECT_NEAR(at.right[0].maxOutputDbSpl,
                100 - 5 * std::log(843.75 / 500) / std::log(4.0) + 6.0 - 0.5 * std::log(843.75 / 750) / std::log(4.0 / 3),
                1e-9);

    const Prescription predicted = Prescribe(rule, {{{1000, 30}}, {{1000, 120}}});
    for (const BandFit& band : predicted.left) {
      // The lowest across the band's 750 Hz, however finely looked for.
      double lowest = HighestMaxOutputDbSpl;
      const FrequencyBand span = BoardBandLimits(band.band - 1);
      for (int step = 0; step <= 750; ++step) {
        const double hz = span.lowHz + step * (span.highHz - span.lowHz) / 750;
        lowest = std::min(lowest, HlToEardrumDbSpl(hz, PredictedUclFloorDbHl));
      }
      EXPECT_NEAR(band.maxOutputDbSpl, lowest, 0.01) << band.band;
    }
    for (const BandFit& band : predicted.right) EXPECT_EQ(band.rows.maxOutput, 130);
  }
  EXPECT_EQ(PredictedUclDbHl(40), 100);
  EXPECT_EQ(PredictedUclDbHl(80), 115);
}

TEST(OneEarFit, FitsThatEarAndLeavesTheOtherPassingSoundUnchanged) {
  const Audiogram rightOnly{{}, {{500, 30}, {2000, 50}}};
  const Prescription prescription = Prescribe(Rule::Fig6, rightOnly);
  EXPECT_FALSE(prescription.Aided(Ear::Left));
  EXPECT_TRUE(prescription.Aided(Ear::Right));
  EXPECT_EQ(UnaidedEarNote(prescription),
            "the left ear has no thresholds and is left unaided (0 dB gain: sound passes unchanged)");
  EXPECT_FALSE(UnaidedEarNote(Prescribe(Rule::Fig6, {{{1000, 30}}, {{1000, 40}}})));
  for (const BandFit& band : prescription.left) {
    EXPECT_EQ(band.rows.lowGain, 0);
    EXPECT_EQ(band.rows.highGain, 0);
    EXPECT_EQ(band.rows.maxOutput, 130);
    for (double level : {20.0, 65.0, 100.0, 129.0}) EXPECT_EQ(BoardGainDb(band.rows, level), 0.0);
  }
  EXPECT_GT(prescription.right[0].rows.lowGain, 0);
  EXPECT_TRUE(UnreachableTargetWarnings(prescription).empty());
  const Configuration configuration = ConfigurationOf(prescription, 1, 5);
  EarTable left, right;
  ApplyCells(configuration, left, right);
  EXPECT_EQ(left.Cell(1, LowGainRow), "0");
  EXPECT_EQ(left.Cell(16, HighGainRow), "0");
  EXPECT_EQ(right.Cell(1, LowGainRow), std::to_string(prescription.right[0].rows.lowGain));
}

}  // namespace
}  // namespace varnholt::fitting
