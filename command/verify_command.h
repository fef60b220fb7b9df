// SPDX-License-Identifier: GPL-3.0-or-later
// `varnholt verify`, which varnholt runs itself and hands over to
// varnholt-plot for a picture: its texts and options, and the report read
// from its arguments, the same in both programs.
#pragma once

#include <functional>
#include <ostream>

#include "command/command.h"
#include "fitting/verify_report.h"

namespace varnholt::cli {

// verify's texts and options; `draw` runs when -o asks for a picture (in
// varnholt it hands over to varnholt-plot, which measures, prints and draws).
CommandSpec VerifyCommand(std::function<void(const Arguments&)> draw);

// Checks verify's options (UsageError): --levels, --rule only with
// --audiogram, --format agreeing with --csv, -o naming .png or .svg.
void CheckVerifyArguments(const Arguments& arguments);

// Loads the fitting (and the audiogram), runs the speech at every level
// through the board's engine. The arguments have passed CheckVerifyArguments;
// bad audiogram content is BadInput (status 2).
fitting::VerifyReport MeasureForVerify(const Arguments& arguments);

// The table per ear, or the CSV rows (--format csv or --csv), or JSON.
void PrintVerifyReport(const fitting::VerifyReport& report, const Arguments& arguments, std::ostream& out);

}  // namespace varnholt::cli
