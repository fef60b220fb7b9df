// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/program_compressor.h"

#include "dsp/param_block.h"

namespace varnholt {

ExchangeOutcome ProgramCompressor(DspLink& link, const EarTable& left, const EarTable& right, std::string_view attackText,
                       std::string_view releaseText, std::int32_t kneeCalibration) {
  return link.Program(BuildParamBlock(left, right, attackText, releaseText, kneeCalibration));
}

}  // namespace varnholt
