// SPDX-License-Identifier: GPL-3.0-or-later
// The texts start-up derives from its start values.
#pragma once

#include <string>

#include "tables/start_values.h"

namespace varnholt::ui {

// WorkDir, "/" and the DSP program file name; at the root this gives "//<name>".
std::string DspProgramPath(const std::string& workDir);

// "Sampling Rate: " + the rate rounded, right-aligned in 8 (at most 20 characters) + " Hz".
std::string SamplingRateCaption(double samplingRate);

}  // namespace varnholt::ui
