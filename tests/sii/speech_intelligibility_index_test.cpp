// SPDX-License-Identifier: GPL-3.0-or-later
// The index against the standard's worked examples of Annex C, the worked
// example of its reference program (one-third octave procedure), and cases
// worked out by hand from the equations of Section 4, one row each. Annex C's
// tables carry misprints, so their values are checked against the equations
// here, not copied.
#include "sii/speech_intelligibility_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "sii/band_importance.h"

namespace varnholt::sii {
namespace {

std::vector<double> Shifted(std::span<const double> values, double db) {
  std::vector<double> shifted;
  for (double value : values) shifted.push_back(value + db);
  return shifted;
}

// The worked example of the one-third octave procedure: speech, noise and
// thresholds chosen so that every branch of the procedure is taken (a band
// above the distortion level, a band masked by noise spreading upwards, a
// band below the threshold, bands below the noise).
ListeningCondition WorkedExample() {
  ListeningCondition condition;
  condition.speechDb = {90, 5, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, -10, -10, -10, -10};
  condition.noiseDb = {10, -10, -10, 75, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10, 10, 10, 10, 10};
  condition.thresholdDbHl = {90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  return condition;
}

ListeningCondition WorkedExampleOwnWeights() {
  ListeningCondition condition = WorkedExample();
  condition.importance = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.3, 0};
  return condition;
}

// Annex C, example C.1: the octave band procedure in noise.
ListeningCondition AnnexC1() {
  ListeningCondition condition;
  condition.method = Method::Octave;
  condition.speechDb = {50, 40, 40, 30, 20, 0};
  condition.noiseDb = {70, 65, 45, 25, 1, -15};
  condition.thresholdDbHl.assign(6, 0.0);
  return condition;
}

// Annex C, example C.2: the one-third octave procedure, flat speech, noise in
// the three lowest bands spreading upwards.
ListeningCondition AnnexC2() {
  ListeningCondition condition;
  condition.speechDb.assign(18, 54.0);
  condition.noiseDb.assign(18, 0.0);
  condition.noiseDb[0] = 40;
  condition.noiseDb[1] = 30;
  condition.noiseDb[2] = 20;
  condition.thresholdDbHl.assign(18, 0.0);
  return condition;
}

ListeningCondition StandardSpeech(Method method, VocalEffort effort, double shiftDb = 0.0) {
  ListeningCondition condition;
  condition.method = method;
  condition.speechDb = Shifted(ProcedureOf(method).StandardSpeech(effort), shiftDb);
  return condition;
}

ListeningCondition InNoise(ListeningCondition condition, double noiseDb) {
  condition.noiseDb.assign(condition.speechDb.size(), noiseDb);
  return condition;
}

ListeningCondition WithThresholds(ListeningCondition condition, double thresholdDbHl) {
  condition.thresholdDbHl.assign(condition.speechDb.size(), thresholdDbHl);
  return condition;
}

ListeningCondition CriticalBandNoiseInThirdBand() {
  ListeningCondition condition = StandardSpeech(Method::CriticalBand, VocalEffort::Loud);
  condition.noiseDb.assign(21, NoNoiseSpectrumLevelDb);
  condition.noiseDb[2] = 60.0;
  return condition;
}

struct IndexCase {
  std::string name;
  ListeningCondition condition;
  double sii;
};

class IndexCases : public testing::TestWithParam<IndexCase> {};

TEST_P(IndexCases, GiveTheIndexToFourDecimals) {
  EXPECT_NEAR(SpeechIntelligibilityIndex(GetParam().condition).sii, GetParam().sii, 0.00005);
}

INSTANTIATE_TEST_SUITE_P(
    Sii, IndexCases,
    testing::Values(
        // 0.504 in the standard.
        IndexCase{"AnnexC1Octave", AnnexC1(), 0.5040},
        IndexCase{"AnnexC2ThirdOctave", AnnexC2(), 0.8514},
        IndexCase{"WorkedExample", WorkedExample(), 0.4454},
        IndexCase{"WorkedExampleOwnWeights", WorkedExampleOwnWeights(), 0.4382},
        // Octave bands in quiet: only the 8 kHz band falls short, K = (1.13 + 7.1 + 15) / 30.
        IndexCase{"OctaveNormalInQuiet", StandardSpeech(Method::Octave, VocalEffort::Normal), 0.9876},
        // A 40 dB noise: K = (E - 40 + 15) / 30 in the three lowest bands, 0 above.
        IndexCase{"OctaveNormalInNoise", InNoise(StandardSpeech(Method::Octave, VocalEffort::Normal), 40.0),
                  0.0718},
        // 30 dB above normal speech: every band audible, L = 1 - 20 / 160.
        IndexCase{"OctaveLevelDistortion", StandardSpeech(Method::Octave, VocalEffort::Normal, 30.0), 0.875},
        IndexCase{"ThirdOctaveNormalInQuiet", StandardSpeech(Method::ThirdOctave, VocalEffort::Normal), 0.9958},
        // Noise in one low band masks the bands above it through the spread of masking.
        IndexCase{"CriticalBandSpreadOfMasking", CriticalBandNoiseInThirdBand(), 0.8448},
        IndexCase{"CriticalBandModerateLoss",
                  WithThresholds(StandardSpeech(Method::CriticalBand, VocalEffort::Normal), 40.0), 0.3838},
        IndexCase{"ProfoundLossHearsNothing",
                  WithThresholds(StandardSpeech(Method::ThirdOctave, VocalEffort::Shout), 120.0), 0.0}),
    [](const testing::TestParamInfo<IndexCase>& info) { return info.param.name; });

TEST(SpeechIntelligibilityIndex, BandsCarryWhatTheIndexIsMadeOf) {
  const IndexResult result = SpeechIntelligibilityIndex(WorkedExample());
  ASSERT_EQ(result.bands.size(), 18u);
  double sum = 0.0;
  for (const BandAudibility& band : result.bands) sum += band.importance * band.audibility;
  EXPECT_DOUBLE_EQ(sum, result.sii);
  EXPECT_EQ(result.bands[0].frequencyHz, 160.0);
  // 90 dB speech in the lowest band: L = 1 - (90 - 32.41 - 10) / 160, and the
  // 90 dB HL threshold (90.6 dB) puts it just below audibility.
  EXPECT_NEAR(result.bands[0].levelDistortion, 1.0 - 47.59 / 160.0, 1e-12);
  EXPECT_NEAR(result.bands[0].audibility, result.bands[0].levelDistortion * 14.4 / 30.0, 1e-12);
  // The 75 dB noise of the fourth band masks itself: K = (40 - 75 + 15) / 30 < 0.
  EXPECT_EQ(result.bands[3].audibility, 0.0);
}

TEST(SpeechIntelligibilityIndex, AnnexC2MaskingSpreadsFromTheLowBands) {
  // B = 40, 30, 30 (the noise, then the speech less 24); C1 = -80 + 0.6 (40 +
  // 10 log 160 - 6.353) = -46.587 dB per octave; Z2 = 10 log (10^3 +
  // 10^(0.1 (40 + 3.32 C1 log (0.89 * 200 / 160)))) and so on: the masking is
  // the disturbance, above the internal noise.
  const IndexResult result = SpeechIntelligibilityIndex(AnnexC2());
  EXPECT_NEAR(result.bands[0].disturbanceDb, 40.0, 0.005);
  EXPECT_NEAR(result.bands[1].disturbanceDb, 34.66, 0.005);
  EXPECT_NEAR(result.bands[2].disturbanceDb, 25.05, 0.005);
  EXPECT_NEAR(result.bands[0].audibility, (54.0 - 40.0 + 15.0) / 30.0 * (1.0 - (54.0 - 32.41 - 10.0) / 160.0), 1e-12);
}

TEST(SpeechIntelligibilityIndex, SilentSpeechBandIsInaudible) {
  ListeningCondition condition = StandardSpeech(Method::ThirdOctave, VocalEffort::Normal);
  condition.speechDb[12] = -INFINITY;
  const IndexResult result = SpeechIntelligibilityIndex(condition);
  EXPECT_EQ(result.bands[12].audibility, 0.0);
  EXPECT_NEAR(result.sii, 0.9958 - 0.0868, 0.0001);
}

TEST(SpeechIntelligibilityIndex, WrongCountsAreRefused) {
  ListeningCondition condition = StandardSpeech(Method::Octave, VocalEffort::Normal);
  condition.thresholdDbHl.assign(18, 0.0);
  EXPECT_THROW(SpeechIntelligibilityIndex(condition), std::invalid_argument);
  condition = StandardSpeech(Method::ThirdOctave, VocalEffort::Normal);
  condition.speechDb.pop_back();
  EXPECT_THROW(SpeechIntelligibilityIndex(condition), std::invalid_argument);
}

}  // namespace
}  // namespace varnholt::sii
