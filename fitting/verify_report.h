// SPDX-License-Identifier: GPL-3.0-or-later
// What `varnholt verify` measures, and its table and CSV, shared by varnholt
// and varnholt-plot (which prints the same after drawing the picture).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fitting/audiogram.h"
#include "fitting/prescription_fit.h"
#include "fitting/speech_audibility.h"
#include "fitting/speech_check.h"

namespace varnholt::fitting {

struct VerifyReport {
  std::string fittingName;  // the .HAC file's name, for titles
  std::vector<SpeechLevelResult> results;  // one per speech level, in the order asked
  std::optional<Prescription> targets;     // with an audiogram
  std::optional<Audiogram> audiogram;      // the thresholds the targets were prescribed for
};

// The table per ear.
void PrintVerifyTables(const VerifyReport& report, std::ostream& out);
// One CSV row per ear, band and speech level, after a header row; the ear's
// SII at that level repeated on each of its rows.
void PrintVerifyCsv(const VerifyReport& report, std::ostream& out);

// The target gain at a measured band input level; nothing without targets.
std::optional<double> TargetGain(const VerifyReport& report, Ear side, int band, double inputDbSpl);

// The ear's SII at one speech level: against its thresholds with an
// audiogram, against 0 dB HL without.
SpeechAudibility AudibilityOf(const VerifyReport& report, Ear side, const SpeechLevelResult& result);

}  // namespace varnholt::fitting
