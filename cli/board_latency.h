// SPDX-License-Identifier: GPL-3.0-or-later
// `varnholt board latency`: clicks through the running board's JACK ports,
// the delay measured against the one its status computes, and JACK's own
// loop in the same run; and the status's line for the computed delay.
#pragma once

#include <string>

#include "board/wire/messages.h"
#include "command/command.h"

namespace varnholt::cli {

// "(conversion in 0.81, gathering 0.00, filter 0.00, conversion out 0.92,
// JACK period 1.33)": the parts of the board's delay, in ms.
std::string LatencyLine(const board::wire::LatencyParts& parts);

void MeasureBoardLatency(const Arguments& arguments);

}  // namespace varnholt::cli
