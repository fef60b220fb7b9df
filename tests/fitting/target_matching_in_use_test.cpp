// SPDX-License-Identifier: GPL-3.0-or-later
// Matching from a fitting in use that one speech level fits better than the
// match does: the match finds fittings closer to the targets over all levels
// together, and must still give none that leaves an ear further from its
// targets at any level than the fitting in use.
#include <gtest/gtest.h>

#include <string>

#include "fitting/fine_tuning.h"
#include "fitting/target_matching.h"

namespace varnholt::fitting {
namespace {

double SquareSum(const LevelDifferences& differences) {
  double sum = 0.0;
  for (double difference : differences) sum += difference * difference;
  return sum;
}

// Whether `candidate` is closer over all levels but further at one of them.
bool BetterSumWorseLevel(const LevelDifferences& candidate, const LevelDifferences& inUse) {
  bool worseLevel = false;
  for (std::size_t level = 0; level < candidate.size(); ++level) {
    worseLevel = worseLevel || candidate[level] > inUse[level] + UnnoticedDifferenceDb;
  }
  return worseLevel && SquareSum(candidate) < SquareSum(inUse);
}

struct Tuning {
  TuningHandle handle;
  int stepDb;
};

// The matched fitting tuned by hand in bands 1 to 6 of both ears: each tuning
// moves one level off its target and, through the coupling of the levels,
// another one a little closer than the match brought it.
TEST(TargetMatchingInUse, ABetterSumNeverCostsTheFittingInUseALevel) {
  const Prescription prescription =
      Prescribe(Rule::Fig6, {{{250, 15}, {1000, 25}, {4000, 45}}, {{250, 20}, {1000, 40}, {4000, 55}}});
  const MatchResult matched = MatchToTargets(prescription, StartAttackBlocks, StartReleaseBlocks, {}, {});
  ASSERT_TRUE(matched.figures);
  bool guardDecided = false;
  for (const Tuning tuning : {Tuning{TuningHandle::Soft, -1}, Tuning{TuningHandle::Medium, -3},
                              Tuning{TuningHandle::Loud, +1}}) {
    SCOPED_TRACE(std::string(TuningHandleName(tuning.handle)) + " " + std::to_string(tuning.stepDb) + " dB");
    EarTable left, right;
    ApplyCells(matched.configuration, left, right);
    FineTune(left, tuning.handle, 1, JudgedBandCount, tuning.stepDb);
    FineTune(right, tuning.handle, 1, JudgedBandCount, tuning.stepDb);
    const Configuration& start = matched.configuration;
    const Configuration inUse = CaptureConfiguration(left, right, start.attack, start.release, start.kneeCalibration);

    const MatchResult result = MatchToTargets(prescription, StartAttackBlocks, StartReleaseBlocks, {}, {}, inUse);
    ASSERT_TRUE(result.figures);
    for (Ear ear : BothEars) {
      const int e = EarIndex(ear);
      const LevelDifferences& before = result.figures->before[e];
      // The match passes the fitting it gave from the plain fit again.
      guardDecided = guardDecided || BetterSumWorseLevel(matched.figures->after[e], before);
      for (std::size_t level = 0; level < SpeechLevelsDbSpl.size(); ++level) {
        EXPECT_LE(result.figures->after[e][level], before[level] + UnnoticedDifferenceDb)
            << (ear == Ear::Left ? "left at " : "right at ") << SpeechLevelsDbSpl[level];
      }
    }
  }
  EXPECT_TRUE(guardDecided) << "no tuning left the match a closer sum that costs a level";
}

}  // namespace
}  // namespace varnholt::fitting
