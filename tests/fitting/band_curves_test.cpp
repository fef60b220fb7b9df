// SPDX-License-Identifier: GPL-3.0-or-later
// The curves the plot draws: factors taken from the right words, levels in dB SPL, fitting points.
#include "fitting/band_curves.h"

#include <gtest/gtest.h>

#include <cmath>

#include "config/hac_file.h"
#include "fitting/loaded_fitting.h"
#include "fitting/max_output_limits.h"

namespace varnholt::fitting::test {
namespace {

Configuration ConfigurationWith(const std::vector<std::tuple<bool, int, int, std::string>>& cells) {
  Configuration configuration;
  for (const auto& [right, band, row, text] : cells) configuration.cells[HacLineOf(right, band, row)] = text;
  configuration.kneeCalibration = "100";
  return configuration;
}

TEST(BandCurves, EachEarAndBandFollowsItsOwnFactorsThroughTheThreeRegions) {
  // Left band 2: L-Gain 20, TK 60, H-Gain 5. Right band 2: L-Gain 10, TK 80, H-Gain 0.
  const Fitting fitting = FittingOf(ConfigurationWith({{false, 2, LowGainRow, "20"},
                                                       {false, 2, KneeRow, "60"},
                                                       {false, 2, HighGainRow, "5"},
                                                       {true, 2, LowGainRow, "10"},
                                                       {true, 2, KneeRow, "80"}}),
                                    std::nullopt);
  const BandFactors left = FactorsOf(fitting.block, Ear::Left, 2);
  const BandFactors right = FactorsOf(fitting.block, Ear::Right, 2);
  const struct {
    const BandFactors& factors;
    double input;
    double output;
  } cases[] = {
      {left, 30.0, 50.0},   // below the knee: +20
      {left, 50.0, 60.0},   // held at the knee
      {left, 70.0, 75.0},   // above: +5
      {right, 60.0, 70.0},  // below: +10
      {right, 75.0, 80.0},  // held
      {right, 100.0, 100.0},  // above: 0 dB
  };
  for (const auto& c : cases) EXPECT_NEAR(OutputLevelDbSpl(c.input, c.factors), c.output, 1e-4) << c.input;

  const BandFactors untouched = FactorsOf(fitting.block, Ear::Left, 3);
  EXPECT_NEAR(GainDb(65.0, untouched), 0.0, 1e-6);
}

TEST(BandCurves, AGainCutToZeroIsMinusInfinity) {
  const Fitting fitting =
      FittingOf(ConfigurationWith({{true, 16, LowGainRow, "-30"}, {true, 16, KneeRow, "90"}}), std::nullopt);
  EXPECT_EQ(GainDb(50.0, FactorsOf(fitting.block, Ear::Right, 16)), -INFINITY);
}

TEST(BandCurves, FittingPointsNeedWholeNumbersInTheirCells) {
  const Fitting fitting = FittingOf(ConfigurationWith({{false, 1, MaxOutputRow, "100"},
                                                       {false, 1, HighGainRow, "15"},
                                                       {false, 1, KneeRow, "60"},
                                                       {false, 1, LowGainRow, "25"},
                                                       {false, 2, KneeRow, "60"},
                                                       {false, 2, LowGainRow, "NA"},
                                                       {false, 3, MaxOutputRow, "90"}}),
                                    std::nullopt);
  const auto knee = KneePoint(fitting.left, 1);
  ASSERT_TRUE(knee.has_value());
  EXPECT_EQ(knee->inputDbSpl, 35.0);
  EXPECT_EQ(knee->outputDbSpl, 60.0);
  const auto maximum = MaximumPoint(fitting.left, 1);
  ASSERT_TRUE(maximum.has_value());
  EXPECT_EQ(maximum->inputDbSpl, 85.0);
  EXPECT_EQ(maximum->outputDbSpl, 100.0);
  EXPECT_FALSE(KneePoint(fitting.left, 2).has_value());     // "NA"
  EXPECT_FALSE(MaximumPoint(fitting.left, 3).has_value());  // empty H-Gain
  EXPECT_FALSE(KneePoint(fitting.right, 1).has_value());    // the other ear is empty
}

TEST(BandCurves, MaxOutputMapsAsTheKneeDoesAndTheCurveRunsFlatAtIt) {
  const struct {
    const char* cell;
    std::int32_t calibration;
    double limit;
  } cells[] = {
      {"100", 100, 100.0},                 // the usual calibration: dB SPL as written
      {"110", 90, 100.0},                  // M + c - 100, as TK Output
      {"", 100, board::NoBandLimit},       // never filled: no limit
      {"0", 100, board::NoBandLimit},      // nor 0 or less
      {"-5", 100, board::NoBandLimit},
      {"200", 100, board::DefaultCeilingDbSpl},  // brought into the board's range
      {"5", 100, board::LowestLimitDbSpl},
  };
  for (const auto& c : cells) EXPECT_EQ(MaxOutputLimitDbSpl(c.cell, c.calibration), c.limit) << c.cell;

  // Left band 2: L-Gain 20 up to TK 100, Max Output 90; right band 2 without one.
  const Fitting fitting = FittingOf(ConfigurationWith({{false, 2, LowGainRow, "20"},
                                                       {false, 2, KneeRow, "100"},
                                                       {false, 2, MaxOutputRow, "90"},
                                                       {true, 2, LowGainRow, "20"},
                                                       {true, 2, KneeRow, "100"}}),
                                    std::nullopt);
  EXPECT_EQ(fitting.limits.bandDbSpl[0][1], 90.0);
  EXPECT_EQ(fitting.limits.bandDbSpl[1][1], board::NoBandLimit);
  const BandFactors left = FactorsOf(fitting.block, fitting.limits, Ear::Left, 2);
  const BandFactors right = FactorsOf(fitting.block, fitting.limits, Ear::Right, 2);
  EXPECT_DOUBLE_EQ(OutputLevelDbSpl(60.0, left), 80.0);
  EXPECT_DOUBLE_EQ(OutputLevelDbSpl(75.0, left), 90.0);
  EXPECT_DOUBLE_EQ(GainDb(80.0, left), 10.0);
  EXPECT_DOUBLE_EQ(OutputLevelDbSpl(75.0, right), 95.0);
}

}  // namespace
}  // namespace varnholt::fitting::test
