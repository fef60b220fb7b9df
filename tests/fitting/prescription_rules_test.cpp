// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/prescription_rules.h"

#include <gtest/gtest.h>

#include "fitting/log_frequency_interpolation.h"

namespace varnholt::fitting {
namespace {

struct Fig6Case {
  double threshold, g40, g65, g95;
};

TEST(Fig6, GivesTheRuleGainsAcrossItsBreakPoints) {
  const Fig6Case cases[] = {
      {-10, 0, 0, 0},        {19.9, 0, 0, 0},       {20, 0, 0, 0},        {40, 20, 12, 0},
      {45, 25, 15, 0.951827}, {60, 40, 24, 6.628908}, {61, 40.5, 25.8, 7.097526},
      {80, 50, 41, 17.493793}, {120, 70, 73, 46.166397},
  };
  for (const Fig6Case& c : cases) {
    SCOPED_TRACE(c.threshold);
    const GainTargets targets = Fig6Targets(c.threshold);
    EXPECT_NEAR(targets.g40, c.g40, 1e-6);
    EXPECT_NEAR(targets.g65, c.g65, 1e-6);
    EXPECT_NEAR(targets.g95, c.g95, 1e-6);
  }
}

TEST(NalR, AddsTheAverageTermAndTheFrequencyCorrection) {
  const EarThresholds flat50 = {{1000, 50}};
  const EarThresholds sloping = {{500, 20}, {1000, 40}, {2000, 60}, {4000, 80}};
  const EarThresholds none = {{250, 0}, {8000, 0}};
  struct Case {
    const EarThresholds* ear;
    double hz, gain;
  } cases[] = {
      {&flat50, 1000, 7.5 + 15.5 + 1},  {&flat50, 750, 7.5 + 15.5 - 3},  {&flat50, 250, 7.5 + 15.5 - 17},
      {&flat50, 125, 7.5 + 15.5 - 17},  {&flat50, 12000, 7.5 + 15.5 - 2},
      {&flat50, 2500, 7.5 + 15.5 - 1.5503397},  // k between 2000 and 3000 over log frequency
      {&sloping, 3000, 26.2267675},              // H at 3000 interpolated: 71.699
      {&none, 750, 0},                           // -3 dB counts 0
      {&none, 1250, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    const GainTargets targets = TargetsAt(Rule::NalR, *c.ear, c.hz);
    EXPECT_NEAR(targets.g40, c.gain, 1e-6);
    EXPECT_EQ(targets.g65, targets.g40);
    EXPECT_EQ(targets.g95, targets.g40);
  }
}

TEST(LogFrequencyInterpolation, IsLinearOverLogFrequencyAndHeldBeyondTheEnds) {
  const EarThresholds points = {{500, 10}, {1000, 30}, {4000, 70}};
  EXPECT_DOUBLE_EQ(InterpolateOverLogFrequency(points, 125), 10);
  EXPECT_DOUBLE_EQ(InterpolateOverLogFrequency(points, 500), 10);
  EXPECT_NEAR(InterpolateOverLogFrequency(points, 707.10678), 20, 1e-6);  // halfway in octaves
  EXPECT_DOUBLE_EQ(InterpolateOverLogFrequency(points, 2000), 50);
  EXPECT_DOUBLE_EQ(InterpolateOverLogFrequency(points, 12000), 70);
  EXPECT_DOUBLE_EQ(InterpolateOverLogFrequency(EarThresholds{{3000, 45}}, 750), 45);
}

TEST(TargetGain, JoinsTheThreePointsAndHoldsOutside) {
  const GainTargets targets{30, 20, 5};
  const std::pair<double, double> cases[] = {{0, 30},    {40, 30},   {52.5, 25}, {65, 20},
                                             {80, 12.5}, {95, 5},    {120, 5}};
  for (const auto& [level, gain] : cases) EXPECT_DOUBLE_EQ(TargetGainAt(targets, level), gain) << level;
}

TEST(RuleNames, ReadBackTheirOwnNamesOnly) {
  for (Rule rule : {Rule::Fig6, Rule::NalR}) EXPECT_EQ(RuleNamed(RuleName(rule)), rule);
  EXPECT_FALSE(RuleNamed("FIG6"));
  EXPECT_FALSE(RuleNamed("nalr"));
}

}  // namespace
}  // namespace varnholt::fitting
