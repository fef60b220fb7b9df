// SPDX-License-Identifier: GPL-3.0-or-later
// The figures a fitting is drawn with are the ones matching judges.
#include "fitting/gain_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stop_token>

#include "fitting/loaded_fitting.h"
#include "fitting/target_matching.h"
#include "tables/table_layout.h"

namespace varnholt::fitting {
namespace {

TEST(GainFigures, ThePlainFitsFiguresAreTheOnesMatchingStartsFrom) {
  const Prescription prescription =
      Prescribe(Rule::Fig6, {{{250, 15}, {1000, 25}, {4000, 45}}, {{250, 20}, {1000, 40}, {4000, 55}}});
  const Configuration plain = ConfigurationOf(prescription, StartAttackBlocks, StartReleaseBlocks);
  const GainFigures figures = MeasureGainFigures(plain, prescription);

  // A match stopped right after measuring the plain fit reports its figures.
  std::stop_source stop;
  const MatchResult match = MatchToTargets(
      prescription, StartAttackBlocks, StartReleaseBlocks,
      [&](double fraction) {
        if (fraction >= 3.0 / ((MatchRounds + 1) * 3) - 1e-9) stop.request_stop();
      },
      stop.get_token());
  ASSERT_TRUE(match.figures);
  for (Ear ear : BothEars) {
    const auto& levels = figures.Of(ear);
    ASSERT_EQ(levels.size(), SpeechLevelsDbSpl.size());
    for (std::size_t level = 0; level < levels.size(); ++level) {
      EXPECT_EQ(levels[level].speechDbSpl, SpeechLevelsDbSpl[level]);
      ASSERT_TRUE(levels[level].rmsDifferenceDb);
      EXPECT_NEAR(*levels[level].rmsDifferenceDb, match.figures->before[EarIndex(ear)][level], 1e-9);
      for (int band = 0; band < BandCount; ++band) {
        const BandGainFigure& figure = levels[level].bands[band];
        EXPECT_EQ(figure.frequencyHz, BandFrequency(band + 1, SampleRate));
        EXPECT_TRUE(std::isfinite(figure.measuredGainDb));
        ASSERT_TRUE(figure.targetGainDb);
      }
    }
  }
  // Without a prescription there is nothing to aim at.
  const GainFigures bare = GainFiguresOf(CheckWithSpeech(FittingOf(plain, std::nullopt).block,
                                                         std::span(&SpeechLevelsDbSpl[1], 1)),
                                         std::nullopt);
  ASSERT_EQ(bare.Of(Ear::Left).size(), 1u);
  EXPECT_FALSE(bare.Of(Ear::Left)[0].rmsDifferenceDb);
  EXPECT_FALSE(bare.Of(Ear::Left)[0].bands[0].targetGainDb);
  EXPECT_EQ(bare.Of(Ear::Left)[0].bands[0].measuredGainDb, figures.Of(Ear::Left)[1].bands[0].measuredGainDb);
}

}  // namespace
}  // namespace varnholt::fitting
