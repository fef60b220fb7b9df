// SPDX-License-Identifier: GPL-3.0-or-later
#include "testbox/sheet_figures.h"

#include <cstdio>

#include "testbox/measurement_points.h"

namespace varnholt::testbox {

namespace {

// Frequencies and levels as the labels and keys write them: "2000", "55".
std::string Whole(double value) {
  char text[32];
  // Rounds to a whole number, so a level with a fraction would lose it in the labels and keys.
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

// The order here is the order of the sheet, the CSV and the JSON. The writers split the list at
// SummaryFigureCount, so inserting or moving an entry before that point also changes which figures
// come ahead of the curves.
std::vector<SheetFigure> MakeSheetFigures() {
  // Each entry reaches its figure through `single`, a pointer to a member of EarSheet; fields not
  // named keep their defaults. Designators must stay in the order SheetFigure declares its fields.
  std::vector<SheetFigure> figures = {
      {.jsonKey = "hfa_ospl90_db", .csvName = "hfa_ospl90", .inputDbSpl = Ospl90InputDbSpl, .label = "HFA-OSPL90",
       .unit = "dB SPL", .single = &EarSheet::hfaOspl90},
      {.jsonKey = "max_ospl90_db", .csvName = "max_ospl90", .inputDbSpl = Ospl90InputDbSpl, .label = "Max OSPL90",
       .unit = "dB SPL", .single = &EarSheet::maxOspl90},
      {.jsonKey = "hfa_fog_db", .csvName = "hfa_fog", .inputDbSpl = FullOnInputDbSpl,
       .label = "HFA full-on gain (" + Whole(FullOnInputDbSpl) + " dB SPL in)", .unit = "dB",
       .single = &EarSheet::hfaFullOnGain},
      {.jsonKey = "reference_test_gain_db", .csvName = "reference_test_gain", .inputDbSpl = ResponseInputDbSpl,
       .label = "Reference test gain (" + Whole(ResponseInputDbSpl) + " dB SPL in)", .unit = "dB",
       .single = &EarSheet::referenceTestGain},
      {.jsonKey = "attack_ms", .csvName = "attack", .frequencyHz = StepFrequencyHz, .inputDbSpl = StepHighDbSpl,
       .label = "Attack time (" + Whole(StepFrequencyHz) + " Hz, " + Whole(StepLowDbSpl) + "->" + Whole(StepHighDbSpl) + ")",
       .unit = "ms", .single = &EarSheet::attackMs},
      {.jsonKey = "release_ms", .csvName = "release", .frequencyHz = StepFrequencyHz, .inputDbSpl = StepLowDbSpl,
       .label = "Release time (" + Whole(StepFrequencyHz) + " Hz, " + Whole(StepHighDbSpl) + "->" + Whole(StepLowDbSpl) + ")",
       .unit = "ms", .single = &EarSheet::releaseMs},
  };
  for (std::size_t i = 0; i < DistortionPoints.size(); ++i) {
    const DistortionPoint& point = DistortionPoints[i];
    const std::string hz = Whole(point.frequencyHz);
    // The 500 Hz point is stored under "thd_percent" as "500", with its note under "thd_500". It
    // is found by its index in DistortionPoints instead of a member pointer.
    figures.push_back({.jsonKey = hz,
                       .jsonGroup = "thd_percent",
                       .noteKey = "thd_" + hz,
                       .csvName = "thd",
                       .frequencyHz = point.frequencyHz,
                       .inputDbSpl = point.inputDbSpl,
                       .label = "THD " + hz + " Hz (" + Whole(point.inputDbSpl) + " dB SPL in)",
                       .unit = "%",
                       .distortion = i});
  }
  // Noise has no test tone, so frequency and input stay unset.
  figures.push_back({.jsonKey = "ein_db_spl", .csvName = "ein", .label = "Equivalent input noise", .unit = "dB SPL",
                     .single = &EarSheet::equivalentInputNoise});
  // Runs after the last entry is added, so that none is left without a key for its note.
  for (SheetFigure& figure : figures) {
    if (figure.noteKey.empty()) figure.noteKey = figure.jsonKey;
  }
  return figures;
}

}  // namespace

const std::vector<SheetFigure>& SheetFigures() {
  // Built once, on the first call; the reference stays valid afterwards, so callers may index it
  // repeatedly without cost.
  static const std::vector<SheetFigure> figures = MakeSheetFigures();
  return figures;
}

}  // namespace varnholt::testbox
