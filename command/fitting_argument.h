// SPDX-License-Identifier: GPL-3.0-or-later
// The fitting a command is given: FILE.HAC as its first argument, read with
// the knee calibration its --calibration option asks for.
#pragma once

#include "command/command.h"
#include "fitting/loaded_fitting.h"

namespace varnholt::cli {

// The --calibration option of the commands that build the parameter block.
OptionSpec CalibrationOption();

// The fitting in the first argument (see LoadFitting for its failures);
// a --calibration that is not a whole number is a UsageError.
fitting::Fitting LoadFittingArgument(const Arguments& arguments);

}  // namespace varnholt::cli
