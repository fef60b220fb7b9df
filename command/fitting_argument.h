// SPDX-License-Identifier: GPL-3.0-or-later
// The fitting a command is given: FILE.HAC as its first argument, read with
// the knee calibration its --calibration option asks for, and the output
// limits it runs with (its Max Output rows, unless --no-limit).
#pragma once

#include "command/command.h"
#include "fitting/loaded_fitting.h"

namespace varnholt::cli {

// The --calibration option of the commands that build the parameter block.
OptionSpec CalibrationOption();

// The --no-limit option of the commands that program or run a fitting.
OptionSpec NoLimitOption();

// The limits the fitting runs with: its own (fitting::MaxOutputLimits), or
// with --no-limit none at all (board::OutputLimits::None()).
board::OutputLimits FittingLimits(const Arguments& arguments, const fitting::Fitting& fitting);

// The fitting in the first argument (see LoadFitting for its failures);
// a --calibration that is not a whole number is a UsageError.
fitting::Fitting LoadFittingArgument(const Arguments& arguments);

}  // namespace varnholt::cli
