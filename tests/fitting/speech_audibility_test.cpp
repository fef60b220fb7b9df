// SPDX-License-Identifier: GPL-3.0-or-later
// The rule that spreads the board's 750 Hz bands to one-third octave bands,
// and which level the SII of aided speech takes off.
#include "fitting/speech_audibility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "sii/band_procedures.h"

namespace varnholt::fitting {
namespace {

constexpr double BoardBandHz = 750.0;

TEST(SpeechAudibility, AFlatSpectrumKeepsItsSpectrumLevelInEveryThirdOctave) {
  std::array<double, BandCount> bands;
  bands.fill(60.0);
  for (double level : ThirdOctaveSpectrumLevels(bands)) EXPECT_NEAR(level, 60.0 - 10 * std::log10(BoardBandHz), 1e-9);
}

TEST(SpeechAudibility, ABandsPowerGoesToTheThirdOctavesItOverlaps) {
  // Board band 2 runs from 843.75 to 1593.75 Hz: all of the 1000 and 1250 Hz
  // bands (891 to 1413 Hz), part of 800 and 1600, none of the others.
  std::array<double, BandCount> bands;
  bands.fill(-INFINITY);
  bands[1] = 70.0;
  const std::vector<double> levels = ThirdOctaveSpectrumLevels(bands);
  const double density = 70.0 - 10 * std::log10(BoardBandHz);
  EXPECT_NEAR(levels[8], density, 1e-9);
  EXPECT_NEAR(levels[9], density, 1e-9);
  EXPECT_NEAR(levels[7], density + 10 * std::log10((891.0 - 843.75) / (891.0 - 708.0)), 1e-9);
  EXPECT_NEAR(levels[10], density + 10 * std::log10((1593.75 - 1413.0) / (1778.0 - 1413.0)), 1e-9);
  EXPECT_EQ(levels[6], -INFINITY);
  EXPECT_EQ(levels[11], -INFINITY);
}

TEST(SpeechAudibility, AidedSpeechIsTakenBackFromTheEardrumToTheFreeField) {
  // Soft speech, partly audible to normal hearing. Delivered to the eardrum at
  // the level it had in the free field, it lacks the open ear's gain and is
  // less audible; raised there by the largest free-field-to-eardrum transfer,
  // it is more audible than unaided in every band.
  std::array<BandLevels, BandCount> bands;
  for (int band = 0; band < BandCount; ++band) bands[band] = {20.0 - 2.0 * band, 20.0 - 2.0 * band};
  const std::vector<double> normalHearing(18, 0.0);
  const SpeechAudibility unity = AudibilityOf(bands, normalHearing);
  EXPECT_GT(unity.unaided, 0.2);
  EXPECT_LT(unity.aided, unity.unaided - 0.05);
  const auto transfer = sii::ThirdOctaveFreeFieldToEardrumDb();
  const double largest = *std::max_element(transfer.begin(), transfer.end());
  for (BandLevels& band : bands) band.outputDbSpl += largest;
  EXPECT_GT(AudibilityOf(bands, normalHearing).aided, unity.unaided + 0.05);
}

TEST(SpeechAudibility, ThresholdsAreReadAtTheThirdOctaveCentres) {
  const std::vector<double> thresholds = ThirdOctaveThresholds({{250, 10}, {1000, 30}, {4000, 70}});
  ASSERT_EQ(thresholds.size(), 18u);
  EXPECT_EQ(thresholds[0], 10.0);   // 160 Hz: held below the lowest
  EXPECT_EQ(thresholds[2], 10.0);   // 250 Hz
  EXPECT_NEAR(thresholds[5], 20.0, 1e-9);  // 500 Hz: halfway over log frequency
  EXPECT_EQ(thresholds[14], 70.0);  // 4000 Hz
  EXPECT_EQ(thresholds[17], 70.0);  // 8000 Hz: held above the highest
  EXPECT_EQ(ThirdOctaveThresholds({}), std::vector<double>(18, 0.0));
}

}  // namespace
}  // namespace varnholt::fitting
