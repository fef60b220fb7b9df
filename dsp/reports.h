// SPDX-License-Identifier: GPL-3.0-or-later
// Read-back reports: reply words in, report text out (lines end with a lone CR).
#pragma once

#include <cstdint>
#include <string>

#include "dsp/dsp_link.h"

namespace varnholt {

// n = W / divisor rounded to nearest, halves to even.
std::int32_t BlockLength(std::int32_t wordCount, int divisor);

// n comes from reply.count (W); positions past W read as the buffer holds them
// (zeros after the fetch), positions past the buffer as 0.
// Each throws OperationError("Invalid floating point operation") on a NaN word it prints.
std::string GainReport(const Reply& reply);  // CmdReadGains and CmdReadTxFunction
std::string TxInUseReport(const Reply& reply, double samplingRate);
std::string KneeReport(const Reply& reply);
std::string InputMagnitudeReport(const Reply& reply, double samplingRate, std::int32_t kneeCalibration);
std::string AttackReleaseReport(const Reply& reply);

}  // namespace varnholt
