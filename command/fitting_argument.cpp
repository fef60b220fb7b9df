// SPDX-License-Identifier: GPL-3.0-or-later
#include "command/fitting_argument.h"

namespace varnholt::cli {

OptionSpec CalibrationOption() {
  return {"--calibration", "DB",
          "knee calibration in whole dB (default: the file's\n"
          "knee calibration line when it is a whole number, else 100)"};
}

fitting::Fitting LoadFittingArgument(const Arguments& arguments) {
  return fitting::LoadFitting(arguments.Positional(0), arguments.WholeNumber("--calibration", "dB"));
}

}  // namespace varnholt::cli
