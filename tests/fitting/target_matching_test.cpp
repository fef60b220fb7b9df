// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/target_matching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <ostream>
#include <sstream>
#include <stop_token>
#include <string>
#include <vector>

#include "config/hac_writer.h"
#include "fitting/fine_tuning.h"
#include "fitting/loaded_fitting.h"
#include "tables/read_int_text.h"
#include "testbox/engine_device.h"
#include "testbox/measurement_run.h"

namespace varnholt::fitting {
namespace {

// The block a configuration programs, at the start knee calibration.
ParameterWords WordsOf(const Configuration& configuration) {
  return FittingOf(configuration, StartKneeCalibration).block;
}

// The differences of a configuration measured afresh, as a speech check does.
EarLevelDifferences Remeasured(const Configuration& configuration, const Prescription& prescription) {
  const std::vector<SpeechLevelResult> results = CheckWithSpeech(WordsOf(configuration), SpeechLevelsDbSpl);
  EarLevelDifferences differences{};
  for (Ear ear : BothEars) {
    for (std::size_t level = 0; level < results.size(); ++level) {
      differences[EarIndex(ear)][level] = RmsDifferenceDb(results[level].bands, prescription.Of(ear), ear);
    }
  }
  return differences;
}

double SquareSum(const LevelDifferences& differences) {
  double sum = 0.0;
  for (double difference : differences) sum += difference * difference;
  return sum;
}

struct MatchCase {
  std::string name;
  Rule rule;
  EarThresholds left;
  EarThresholds right;
  // Whether the rows' ranges hold every target of bands 1 to 6; beyond them
  // (gains over the rows' ceiling) only the levels the ceiling does not hold
  // can get closer. Within them soft speech is matched closely; medium and
  // loud speech share the knee, since H-Gain is held to the rule's loud gain,
  // and get closer together. A steep slope asks each band's knee for
  // more than one knee gives, so there it only has to do no harm.
  bool withinRows = true;
};

void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }

std::vector<MatchCase> Cases() {
  return {
      {"flat mild and moderate", Rule::Fig6, {{1000, 30}}, {{1000, 45}}},
      {"flat moderately severe", Rule::Fig6, {{1000, 60}}, {{1000, 55}}},
      {"gently sloping", Rule::Fig6, {{250, 15}, {1000, 25}, {4000, 45}, {8000, 55}},
       {{250, 20}, {1000, 30}, {4000, 55}, {8000, 60}}},
      {"steeply sloping", Rule::Fig6, {{250, 5}, {1000, 10}, {2000, 35}, {3000, 55}, {4000, 60}},
       {{500, 0}, {1500, 15}, {3000, 60}}, false},
      {"reverse slope", Rule::Fig6, {{250, 60}, {1000, 45}, {4000, 20}}, {{250, 55}, {2000, 40}, {8000, 15}}},
      {"sloping, linear rule", Rule::NalR, {{250, 15}, {1000, 30}, {4000, 60}, {8000, 70}},
       {{250, 10}, {1000, 15}, {2000, 50}, {4000, 80}}},
      {"flat severe", Rule::Fig6, {{1000, 70}}, {{1000, 75}}, false},
      {"steeply sloping to severe", Rule::Fig6, {{250, 10}, {1000, 15}, {2000, 50}, {4000, 80}},
       {{500, 20}, {1500, 30}, {3000, 75}, {6000, 90}}, false},
  };
}

class TargetMatching : public ::testing::TestWithParam<MatchCase> {};

// The linear rule's plain fit is within rounding of its targets already:
// there matching keeps it, and only has to do no harm.
TEST_P(TargetMatching, ClosesTheGapToTheTargetsAndNeverLosesGround) {
  const MatchCase& c = GetParam();
  const Prescription prescription = Prescribe(c.rule, {c.left, c.right});
  const MatchResult result = MatchToTargets(prescription, StartAttackBlocks, StartReleaseBlocks, {}, {});
  ASSERT_FALSE(result.cancelled);
  ASSERT_TRUE(result.figures);
  const EarLevelDifferences remeasured = Remeasured(result.configuration, prescription);
  for (Ear ear : BothEars) {
    const int e = EarIndex(ear);
    for (std::size_t level = 0; level < SpeechLevelsDbSpl.size(); ++level) {
      SCOPED_TRACE((ear == Ear::Left ? "left at " : "right at ") + std::to_string(SpeechLevelsDbSpl[level]));
      const double before = result.figures->before[e][level], after = result.figures->after[e][level];
      EXPECT_LE(after, before + UnnoticedDifferenceDb);
      if (c.withinRows && level == 0) {
        EXPECT_LE(after, std::max(1.0, 0.6 * before));
      }
      EXPECT_NEAR(remeasured[e][level], after, 1e-9);
    }
    if (c.withinRows) {
      EXPECT_LE(SquareSum(result.figures->after[e]), std::max(3.0, 0.7 * SquareSum(result.figures->before[e])));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Audiograms, TargetMatching, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<MatchCase>& info) {
                           std::string name = info.param.name;
                           std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                           return name;
                         });

std::string FileText(const Configuration& configuration) {
  std::ostringstream out;
  WriteConfiguration(out, configuration);
  return out.str();
}

const Prescription& SlopingPrescription() {
  static const Prescription prescription =
      Prescribe(Rule::Fig6, {{{250, 15}, {1000, 25}, {4000, 45}}, {{250, 20}, {1000, 40}, {4000, 55}}});
  return prescription;
}

TEST(TargetMatchingRun, TheSameInputsGiveTheSameFileAndTheProgressRunsToTheEnd) {
  std::vector<double> fractions;
  const MatchResult first =
      MatchToTargets(SlopingPrescription(), 2, 7, [&](double fraction) { fractions.push_back(fraction); }, {});
  const MatchResult second = MatchToTargets(SlopingPrescription(), 2, 7, {}, {});
  EXPECT_EQ(FileText(first.configuration), FileText(second.configuration));
  EXPECT_NE(FileText(first.configuration), FileText(ConfigurationOf(SlopingPrescription(), 2, 7)));
  EXPECT_EQ(first.configuration.attack, "2");
  EXPECT_EQ(first.configuration.release, "7");
  ASSERT_FALSE(fractions.empty());
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
  EXPECT_GT(fractions.front(), 0.0);
  EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
}

// Stopped before the plain fit is measured, at once after it, and halfway.
TEST(TargetMatchingRun, ACancelledMatchKeepsTheBestSoFarAndIsNeverWorse) {
  const Prescription& prescription = SlopingPrescription();
  const Configuration plain = ConfigurationOf(prescription, StartAttackBlocks, StartReleaseBlocks);
  for (const double stopAt : {0.0, 3.0 / ((MatchRounds + 1) * 3), 0.5}) {
    SCOPED_TRACE(stopAt);
    std::stop_source stop;
    if (stopAt == 0.0) stop.request_stop();
    const MatchResult result = MatchToTargets(
        prescription, StartAttackBlocks, StartReleaseBlocks,
        [&](double fraction) {
          if (fraction >= stopAt - 1e-9) stop.request_stop();
        },
        stop.get_token());
    EXPECT_TRUE(result.cancelled);
    if (stopAt == 0.0) {
      EXPECT_FALSE(result.figures);
      EXPECT_EQ(FileText(result.configuration), FileText(plain));
      continue;
    }
    ASSERT_TRUE(result.figures);
    const EarLevelDifferences remeasured = Remeasured(result.configuration, prescription);
    for (Ear ear : BothEars) {
      const int e = EarIndex(ear);
      for (std::size_t level = 0; level < SpeechLevelsDbSpl.size(); ++level) {
        EXPECT_LE(result.figures->after[e][level], result.figures->before[e][level] + UnnoticedDifferenceDb);
        EXPECT_NEAR(remeasured[e][level], result.figures->after[e][level], 1e-9);
      }
    }
    if (stopAt < 0.5) {
      EXPECT_EQ(FileText(result.configuration), FileText(plain));
    } else {
      EXPECT_LT(SquareSum(result.figures->after[0]), SquareSum(result.figures->before[0]));
    }
  }
}

// A fitting in use (the plain fit tuned by hand) is measured first, reported
// as where the match started, and never made worse; one of other times or
// calibration is not what the match starts from.
TEST(TargetMatchingRun, StartsFromTheFittingInUseAndNeverMakesItWorse) {
  const Prescription& prescription = SlopingPrescription();
  const Configuration plain = ConfigurationOf(prescription, StartAttackBlocks, StartReleaseBlocks);
  EarTable left, right;
  ApplyCells(plain, left, right);
  FineTune(left, TuningHandle::Overall, 1, BandCount, +3);
  FineTune(right, TuningHandle::Soft, 1, 8, -2);
  const Configuration inUse = CaptureConfiguration(left, right, plain.attack, plain.release, plain.kneeCalibration);
  const EarLevelDifferences inUseFigures = Remeasured(inUse, prescription);

  // Stopped halfway: what it keeps is bound by the same rule at every point.
  std::stop_source halfway;
  const MatchResult result = MatchToTargets(
      prescription, StartAttackBlocks, StartReleaseBlocks,
      [&](double fraction) {
        if (fraction >= 0.5) halfway.request_stop();
      },
      halfway.get_token(), inUse);
  ASSERT_TRUE(result.figures);
  const EarLevelDifferences remeasured = Remeasured(result.configuration, prescription);
  for (Ear ear : BothEars) {
    const int e = EarIndex(ear);
    for (std::size_t level = 0; level < SpeechLevelsDbSpl.size(); ++level) {
      EXPECT_NEAR(result.figures->before[e][level], inUseFigures[e][level], 1e-9);
      EXPECT_LE(result.figures->after[e][level], result.figures->before[e][level] + UnnoticedDifferenceDb);
      EXPECT_NEAR(remeasured[e][level], result.figures->after[e][level], 1e-9);
    }
  }

  // Stopped at its first measurement, a match gives back where it started:
  // the fitting in use, but the plain fit for one of another calibration.
  Configuration otherCalibration = inUse;
  otherCalibration.kneeCalibration = "90";
  for (const auto& [given, startedFrom] : {std::pair{inUse, inUse}, std::pair{otherCalibration, plain}}) {
    std::stop_source stop;
    const MatchResult stopped = MatchToTargets(
        prescription, StartAttackBlocks, StartReleaseBlocks, [&](double) { stop.request_stop(); },
        stop.get_token(), given);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_FALSE(stopped.figures);
    EXPECT_EQ(FileText(stopped.configuration), FileText(startedFrom));
  }
}

double MaxOspl90(const Configuration& configuration, Ear ear) {
  // Without the limiter, so the rows themselves are measured.
  testbox::EngineDevice device(WordsOf(configuration), board::OutputLimits::None());
  const auto sheets = testbox::MeasureDevice(device, {true, true}, {});
  const testbox::EarSheet& sheet = *sheets[EarIndex(ear)];
  EXPECT_EQ(sheet.failure, "");
  return sheet.maxOspl90.value.value_or(std::numeric_limits<double>::infinity());
}

// Matching stays within the fitting's limits: it raises no Max Output row,
// sets no H-Gain above L-Gain, and lets the test box's loudest output for a
// 90 dB SPL input grow no louder than the plain fit's.
TEST(TargetMatchingLimits, OnASlopingLossNoMaxOutputRaisedNoExpansionNoLouderOspl90) {
  const Prescription& prescription = SlopingPrescription();
  const Configuration plain = ConfigurationOf(prescription, StartAttackBlocks, StartReleaseBlocks);
  const MatchResult result = MatchToTargets(prescription, StartAttackBlocks, StartReleaseBlocks, {}, {});
  ASSERT_NE(FileText(result.configuration), FileText(plain));
  EarTable plainLeft, plainRight, left, right;
  ApplyCells(plain, plainLeft, plainRight);
  ApplyCells(result.configuration, left, right);
  for (const auto& [table, before] : {std::pair{&left, &plainLeft}, std::pair{&right, &plainRight}}) {
    for (int band = 1; band <= BandCount; ++band) {
      SCOPED_TRACE(band);
      EXPECT_LE(ReadCellInt(*table, band, MaxOutputRow), ReadCellInt(*before, band, MaxOutputRow));
      EXPECT_LE(ReadCellInt(*table, band, HighGainRow), ReadCellInt(*table, band, LowGainRow));
    }
  }
  for (Ear ear : BothEars) EXPECT_LE(MaxOspl90(result.configuration, ear), MaxOspl90(plain, ear) + 0.05);
}

// Targets above the gain rows' ceiling are counted per ear and named in
// place of "Matched"; an unaided ear has none and keeps its unity rows.
TEST(TargetMatchingLimits, SaysWhichTargetsLieBeyondTheBoard) {
  const Prescription prescription = Prescribe(Rule::Fig6, {{}, {{1000, 75}}});
  const MatchResult result = MatchToTargets(prescription, StartAttackBlocks, StartReleaseBlocks, {}, {});
  EXPECT_EQ(result.reach[EarIndex(Ear::Left)].aboveGainCeiling, 0);
  EXPECT_GT(result.reach[EarIndex(Ear::Right)].aboveGainCeiling, 0);
  const std::string text = MatchOutcomeText("FIG6", result.reach);
  EXPECT_EQ(text.rfind("Not all FIG6 targets are within the board: right ear: ", 0), 0u) << text;
  EXPECT_NE(text.find(" targets above the 40 dB gain ceiling"), std::string::npos) << text;
  EXPECT_EQ(MatchOutcomeText("FIG6", {}), "Matched to the FIG6 targets");
  EarTable left, right;
  ApplyCells(result.configuration, left, right);
  for (int band = 1; band <= BandCount; ++band) {
    EXPECT_EQ(left.Cell(band, LowGainRow), "0");
    EXPECT_EQ(left.Cell(band, HighGainRow), "0");
  }
}

}  // namespace
}  // namespace varnholt::fitting
