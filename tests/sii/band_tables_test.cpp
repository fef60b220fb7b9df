// SPDX-License-Identifier: GPL-3.0-or-later
// The standard's tables checked against their own sums: every speech spectrum
// adds up to its stated overall level, every band-importance function to 1.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>

#include "sii/band_importance.h"
#include "sii/band_procedures.h"

namespace varnholt::sii {
namespace {

// The overall level of spectrum levels over the bands' widths in hertz.
double OverallLevel(const BandProcedure& procedure, VocalEffort effort) {
  const auto speech = procedure.StandardSpeech(effort);
  double power = 0.0;
  for (std::size_t i = 0; i < procedure.BandCount(); ++i) {
    const double widthHz = procedure.method == Method::ThirdOctave
                               ? procedure.centreHz[i] * (std::pow(2.0, 1.0 / 6) - std::pow(2.0, -1.0 / 6))
                               : procedure.upperHz[i] - procedure.lowerHz[i];
    power += std::pow(10.0, speech[i] / 10) * widthHz;
  }
  return 10 * std::log10(power);
}

TEST(BandTables, SpeechSpectraAddUpToTheirOverallLevels) {
  // The octave table repeats the one-third octave levels at its centres, so
  // only these two add up over their own bands.
  for (Method method : {Method::ThirdOctave, Method::CriticalBand}) {
    for (std::size_t effort = 0; effort < VocalEfforts.size(); ++effort) {
      EXPECT_NEAR(OverallLevel(ProcedureOf(method), VocalEfforts[effort]), OverallSpeechLevelsDbSpl[effort], 0.1)
          << ProcedureOf(method).name << ' ' << VocalEffortName(VocalEfforts[effort]);
    }
  }
}

TEST(BandTables, EveryImportanceFunctionAddsUpToOne) {
  for (Method method : {Method::ThirdOctave, Method::Octave, Method::CriticalBand}) {
    const std::string names = ImportanceNames(method);
    std::size_t start = 0;
    while (start < names.size()) {
      const std::size_t end = std::min(names.find(", ", start), names.size());
      const std::string name = names.substr(start, end - start);
      const auto weights = NamedImportance(method, name);
      ASSERT_TRUE(weights) << name;
      ASSERT_EQ(weights->size(), ProcedureOf(method).BandCount()) << name;
      EXPECT_NEAR(std::accumulate(weights->begin(), weights->end(), 0.0), 1.0, 0.00015) << name;
      start = end + 2;
    }
  }
}

TEST(BandTables, SpeechTestsBelongToTheThirdOctaveProcedure) {
  EXPECT_TRUE(NamedImportance(Method::ThirdOctave, "spin"));
  EXPECT_FALSE(NamedImportance(Method::CriticalBand, "spin"));
  EXPECT_TRUE(NamedImportance(Method::Octave, "average"));
  EXPECT_FALSE(NamedImportance(Method::ThirdOctave, "SPIN"));
  EXPECT_EQ(MethodNamed("critical-band"), Method::CriticalBand);
  EXPECT_FALSE(MethodNamed("critical"));
  EXPECT_EQ(VocalEffortNamed("shout"), VocalEffort::Shout);
}

}  // namespace
}  // namespace varnholt::sii
