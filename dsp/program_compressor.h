// SPDX-License-Identifier: GPL-3.0-or-later
// Programming the compressor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dsp/dsp_link.h"
#include "tables/ear_table.h"

namespace varnholt {

// Builds the whole block first (an overflow throws and sends nothing), then
// runs the program exchange and says how it went.
ExchangeOutcome ProgramCompressor(DspLink& link, const EarTable& left, const EarTable& right,
                       std::string_view attackText, std::string_view releaseText,
                       std::int32_t kneeCalibration);

}  // namespace varnholt
