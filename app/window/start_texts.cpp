// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/start_texts.h"

#include "tables/fixed_text.h"

namespace varnholt::ui {

std::string DspProgramPath(const std::string& workDir) {
  return workDir + "/" + DspProgramFileName;
}

std::string SamplingRateCaption(double samplingRate) {
  constexpr std::size_t numberLimit = 20;
  return "Sampling Rate: " + FixedText(samplingRate, 8, 0).substr(0, numberLimit) + " Hz";
}

}  // namespace varnholt::ui
