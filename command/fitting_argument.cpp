// SPDX-License-Identifier: GPL-3.0-or-later
#include "command/fitting_argument.h"

#include <string>

#include "tables/start_values.h"

namespace varnholt::cli {

OptionSpec CalibrationOption() {
  static const std::string help =
      "knee calibration in whole dB (default: the file's\n"
      "knee calibration line when it is a whole number, else " + std::to_string(StartKneeCalibration) + ")";
  return {"--calibration", "DB", help};
}

OptionSpec NoLimitOption() {
  return {"--no-limit", "",
          "leave the output unlimited: no band limit from the\n"
          "Max Output row (and offline no ceiling), the sound\n"
          "as it was before the board had limits"};
}

board::OutputLimits FittingLimits(const Arguments& arguments, const fitting::Fitting& fitting) {
  return arguments.Has("--no-limit") ? board::OutputLimits::None() : fitting.limits;
}

fitting::Fitting LoadFittingArgument(const Arguments& arguments) {
  return fitting::LoadFitting(arguments.Positional(0), arguments.WholeNumber("--calibration", "dB"));
}

}  // namespace varnholt::cli
