// SPDX-License-Identifier: GPL-3.0-or-later
// The speech map: everything on the eardrum's scale, speech measured through
// the board's engine, and the SII it shows judged as a clinician would.
#include "fitting/speech_map.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fitting/level_conversions.h"
#include "fitting/loaded_fitting.h"
#include "fitting/prescription_fit.h"
#include "sii/band_procedures.h"
#include "tables/read_int_text.h"

namespace varnholt::fitting {
namespace {

const EarThresholds NormalEar = {{250, 0}, {500, 0}, {1000, 0}, {2000, 0}, {4000, 0}, {8000, 0}};
const Audiogram ModerateLoss = {{{250, 35}, {500, 40}, {1000, 45}, {2000, 50}, {4000, 55}, {8000, 60}},
                                {{250, 40}, {500, 45}, {1000, 50}, {2000, 55}, {4000, 60}, {8000, 65}}};

// Both ears at 0 dB gain: a prescription with every band left unaided.
Configuration UnityFitting() {
  Prescription unity;
  for (EarFit* ear : {&unity.left, &unity.right}) {
    for (int band = 1; band <= BandCount; ++band) {
      (*ear)[band - 1].band = band;
      (*ear)[band - 1].rows = UnaidedRows();
    }
  }
  return ConfigurationOf(unity, StartAttackBlocks, StartReleaseBlocks);
}

SpeechMaps MeasuredMaps(const Audiogram& audiogram, const Configuration& configuration) {
  return SpeechMapsOf(audiogram, configuration,
                      CheckWithSpeech(FittingOf(configuration, std::nullopt).block, SpeechLevelsDbSpl));
}

double PowerSumDb(const std::vector<double>& levels) {
  double power = 0.0;
  for (double level : levels) power += std::pow(10.0, level / 10.0);
  return 10.0 * std::log10(power);
}

TEST(SpeechMap, NormalHearingThroughAUnityFittingHearsWhatItHearsUnaided) {
  const SpeechMaps maps = MeasuredMaps({NormalEar, NormalEar}, UnityFitting());
  const auto transfer = sii::ThirdOctaveFreeFieldToEardrumDb();
  for (const Ear ear : BothEars) {
    const auto& levels = maps.Of(ear).levels;
    ASSERT_EQ(levels.size(), SpeechLevelsDbSpl.size());
    for (const SpeechMapLevel& level : levels) {
      SCOPED_TRACE(level.speechDbSpl);
      if (level.speechDbSpl <= 65.0) {
        EXPECT_NEAR(level.sii.aided, level.sii.unaided, 0.03);
        EXPECT_GE(level.sii.aided, 0.9);
      }
      // Unaided, the open ear adds its transfer to the speech at the listener,
      // whose one-third octaves add up to the speech's level; the board at
      // 0 dB gain puts out the speech as it came in.
      ASSERT_EQ(level.unaided.size(), transfer.size());
      ASSERT_EQ(level.aided.size(), transfer.size());
      std::vector<double> atTheListener;
      for (std::size_t i = 0; i < transfer.size(); ++i) {
        atTheListener.push_back(level.unaided[i].longTermDbSpl - transfer[i]);
        EXPECT_NEAR(level.aided[i].longTermDbSpl, atTheListener.back(), 0.1) << level.aided[i].frequencyHz;
      }
      EXPECT_NEAR(PowerSumDb(atTheListener), level.speechDbSpl, 1.0);
    }
  }
}

TEST(SpeechMap, AModerateLossFittedWithFig6HearsMoreOfSoftAndMediumSpeech) {
  const SpeechMaps maps = MeasuredMaps(
      ModerateLoss, ConfigurationOf(Prescribe(Rule::Fig6, ModerateLoss), StartAttackBlocks, StartReleaseBlocks));
  for (const Ear ear : BothEars) {
    for (const SpeechMapLevel& level : maps.Of(ear).levels) {
      if (level.speechDbSpl > 65.0) continue;
      EXPECT_GE(level.sii.aided, level.sii.unaided + 0.1)
          << (ear == Ear::Left ? "left" : "right") << " at " << level.speechDbSpl;
    }
  }
}

TEST(SpeechMap, ThresholdsUclAndMaxOutputAreOnTheEardrumsScale) {
  Audiogram audiogram;
  audiogram.right = {{500, 30}, {1000, 40}, {4000, 90, true}};
  audiogram.rightUcl = {{1000, 100}, {3000, 105}};
  const Configuration fitted =
      ConfigurationOf(Prescribe(Rule::Fig6, audiogram), StartAttackBlocks, StartReleaseBlocks);
  const SpeechMaps maps = SpeechMapsOf(audiogram, fitted, {});

  const EarSpeechMap& right = maps.Of(Ear::Right);
  ASSERT_EQ(right.thresholds.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(right.thresholds[i].frequencyHz, audiogram.right[i].frequencyHz);
    EXPECT_NEAR(right.thresholds[i].dbSpl,
                HlToEardrumDbSpl(audiogram.right[i].frequencyHz, audiogram.right[i].thresholdDbHl), 1e-9);
    EXPECT_EQ(right.thresholds[i].noResponse, i == 2);
  }
  ASSERT_EQ(right.ucl.size(), 2u);
  EXPECT_NEAR(right.ucl[1].dbSpl, HlToEardrumDbSpl(3000, 105), 1e-9);
  EXPECT_TRUE(right.levels.empty());

  // The rows of the fitting in use, band by band across the board's bands.
  EarTable left, rightTable;
  ApplyCells(fitted, left, rightTable);
  for (const Ear ear : BothEars) {
    const auto& rows = maps.Of(ear).maxOutput;
    ASSERT_EQ(rows.size(), std::size_t{BandCount});
    EXPECT_EQ(rows.front().band.lowHz, 93.75);
    EXPECT_EQ(rows.back().band.highHz, 12093.75);
    for (int band = 0; band < BandCount; ++band) {
      EXPECT_EQ(rows[band].dbSpl, ReadCellInt(ear == Ear::Left ? left : rightTable, band + 1, MaxOutputRow));
      if (band > 0) {
        EXPECT_EQ(rows[band].band.lowHz, rows[band - 1].band.highHz);
      }
    }
  }
  // The left ear has no thresholds; nothing without rows.
  EXPECT_TRUE(maps.Of(Ear::Left).thresholds.empty());
  EXPECT_TRUE(SpeechMapsOf(audiogram, Configuration{}, {}).Of(Ear::Right).maxOutput.empty());
}

}  // namespace
}  // namespace varnholt::fitting
