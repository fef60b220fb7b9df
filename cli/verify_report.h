// SPDX-License-Identifier: GPL-3.0-or-later
// What `varnholt verify` measures and prints, shared by varnholt (table, CSV)
// and varnholt-plot (the same, then the picture).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "fitting/prescription_fit.h"
#include "fitting/speech_check.h"

namespace varnholt::cli {

struct VerifyReport {
  std::string fittingName;  // the .HAC file's name, for titles
  std::vector<fitting::SpeechLevelResult> results;  // one per speech level, in the order asked
  std::optional<fitting::Prescription> targets;     // with --audiogram
};

// Checks verify's options (UsageError): --levels, --rule only with
// --audiogram, -o naming .png or .svg.
void CheckVerifyArguments(const Arguments& arguments);

// Loads the fitting (and the audiogram), runs the speech at every level
// through the board's engine. The arguments have passed CheckVerifyArguments;
// bad audiogram content is BadInput (status 2).
VerifyReport MeasureForVerify(const Arguments& arguments);

// The table per ear, or with --csv the CSV rows.
void PrintVerifyReport(const VerifyReport& report, const Arguments& arguments, std::ostream& out);

// The target gain at a measured band input level; nothing without targets.
std::optional<double> TargetGain(const VerifyReport& report, Ear side, int band, double inputDbSpl);

}  // namespace varnholt::cli
