// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/speech_check.h"

#include <gtest/gtest.h>

#include <cmath>

#include "board/sim/tone_stimulus.h"
#include "fitting/loaded_fitting.h"
#include "fitting/prescription_fit.h"

namespace varnholt::fitting {
namespace {

// The block a configuration programs, at the start knee calibration.
ParameterWords WordsOf(const Configuration& configuration) {
  return FittingOf(configuration, StartKneeCalibration).block;
}

// 0 dB in every band, the knee at 130 dB SPL.
ParameterWords FlatWords() {
  Prescription flat;
  for (EarFit* ear : {&flat.left, &flat.right}) {
    for (int band = 1; band <= BandCount; ++band) (*ear)[band - 1] = {band, 0, {}, {130, 0, 129, 0}};
  }
  return WordsOf(ConfigurationOf(flat, 1, 5));
}

TEST(SpeechCheck, AFlatFittingGivesOutputEqualToInputOnTheBoardsLevelScale) {
  const double levels[] = {65};
  const std::vector<SpeechLevelResult> results = CheckWithSpeech(FlatWords(), levels);
  ASSERT_EQ(results.size(), 1u);
  for (int ear = 0; ear < 2; ++ear) {
    double total = 0.0;
    for (int band = 0; band < BandCount; ++band) {
      const BandLevels& levels = results[0].bands[ear][band];
      EXPECT_NEAR(levels.outputDbSpl, levels.inputDbSpl, 0.5) << "ear " << ear << " band " << band + 1;
      total += std::pow(10.0, levels.inputDbSpl / 10.0);
    }
    // The bands share out the whole of the noise's power.
    EXPECT_NEAR(10.0 * std::log10(total), 65.0, 0.5) << "ear " << ear;
    // Speech-shaped: most of the power low, falling towards the top band.
    EXPECT_GT(results[0].bands[ear][0].inputDbSpl, results[0].bands[ear][15].inputDbSpl + 20.0);
  }
}

// A tone in the middle of each band (the band's nominal frequency is its top
// bin, whose window leakage would reach the next band; 12000 Hz is the Nyquist
// frequency) at 40, 65 and 95 dB SPL through the engine.
TEST(SpeechCheck, AFittedFittingGivesTheTargetGainsToTonesWhereReachable) {
  const Audiogram audiogram{{{750, 25}, {3000, 55}, {12000, 75}}, {{750, 10}, {12000, 95}}};
  for (Rule rule : {Rule::Fig6, Rule::NalR}) {
    const Prescription prescription = Prescribe(rule, audiogram);
    const ParameterWords words = WordsOf(ConfigurationOf(prescription, 1, 5));
    for (int band = 1; band <= BandCount; ++band) {
      const double hz = (BinsPerBand * band - 2) * double(SampleRate) / BlockSize;  // the band's second bin
      for (double level : {SoftDbSpl, MediumDbSpl, LoudDbSpl}) {
        board::ToneStimulus left(hz, level), right(hz, level);
        const EarBandLevels measured = MeasureBands(words, left, right, 100, 188);
        for (Ear side : {Ear::Left, Ear::Right}) {
          const BandFit& fit = prescription.Of(side)[band - 1];
          const double target = TargetGainAt(fit.targets, level);
          if (std::abs(BoardGainDb(fit.rows, level) - target) > 0.5) continue;  // warned as unreachable
          const BandLevels& got = measured[side == Ear::Left ? 0 : 1][band - 1];
          EXPECT_NEAR(got.inputDbSpl, level, 0.1);
          EXPECT_NEAR(got.GainDb(), target, 1.0)
              << RuleName(rule) << (side == Ear::Left ? " left" : " right") << " band " << band << " at " << level;
        }
      }
    }
  }
}

}  // namespace
}  // namespace varnholt::fitting
