// SPDX-License-Identifier: GPL-3.0-or-later
// Read-back reports: reply words in, report text out (lines end with a lone
// CR), rendered from the report's numbers (dsp/report_numbers.h).
#pragma once

#include <cstdint>
#include <string>

#include "dsp/dsp_link.h"
#include "dsp/report_numbers.h"

namespace varnholt {

// n comes from reply.count (W), as ReportNumbers cuts the reply.
// Each throws OperationError("Invalid floating point operation") on a NaN word it prints.
std::string GainReport(const Reply& reply);  // CmdReadGains and CmdReadTxFunction
std::string TxInUseReport(const Reply& reply, double samplingRate);
std::string KneeReport(const Reply& reply);
std::string InputMagnitudeReport(const Reply& reply, double samplingRate, std::int32_t kneeCalibration);
std::string AttackReleaseReport(const Reply& reply);

// The report of the read `code`: the one its button in the window shows
// (CmdReadGains and CmdReadTxFunction, and any other code, the gain report).
std::string ReportText(std::int32_t code, const Reply& reply, const ReportInputs& inputs);

}  // namespace varnholt
