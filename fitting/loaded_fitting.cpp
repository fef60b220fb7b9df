// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/loaded_fitting.h"

#include <string>

#include "dsp/param_block.h"
#include "errors/command_failure.h"
#include "errors/operation_error.h"
#include "fitting/max_output_limits.h"
#include "tables/read_int_text.h"
#include "text/control_escapes.h"

namespace varnholt::fitting {

namespace {

std::int32_t CheckedBlocks(const char* name, const std::string& text) {
  const std::int32_t blocks = ReadIntText(text).value;
  if (blocks < 0 || blocks > LongestTimeBlocks) {
    throw OperationError(std::string("The ") + name + " time \"" + EscapeControls(text) + "\" is not a number of blocks from 0 to " +
                         std::to_string(LongestTimeBlocks));
  }
  return blocks;
}

}  // namespace

TimeBlocks CheckedTimeBlocks(const Configuration& configuration) {
  return {CheckedBlocks("attack", configuration.attack), CheckedBlocks("release", configuration.release)};
}

Fitting FittingOf(const Configuration& configuration, std::optional<std::int32_t> calibration) {
  Fitting fitting;
  ApplyCells(configuration, fitting.left, fitting.right);
  fitting.kneeCalibration =
      calibration.value_or(KneeCalibrationFromText(configuration.kneeCalibration, StartKneeCalibration));
  fitting.block = BuildParamBlock(fitting.left, fitting.right, configuration.attack, configuration.release,
                                  fitting.kneeCalibration);
  fitting.limits = MaxOutputLimits(fitting.left, fitting.right, fitting.kneeCalibration);
  return fitting;
}

Fitting LoadFitting(const std::filesystem::path& hacFile, std::optional<std::int32_t> calibration) {
  Configuration configuration;
  try {
    configuration = LoadConfigurationFile(hacFile);
  } catch (const OperationError& error) {
    throw CommandFailure(error.what());
  }
  return FittingOf(configuration, calibration);
}

}  // namespace varnholt::fitting
