// SPDX-License-Identifier: GPL-3.0-or-later
// A test-box run as a readable sheet and as CSV rows.
#pragma once

#include <string>

#include "testbox/run_report.h"

namespace varnholt::testbox {

std::string ReportText(const TestReport& report);
// ear,measurement,frequency_hz,input_db_spl,value,unit; a header line first;
// a figure that was not measured has an empty value.
std::string ReportCsv(const TestReport& report);

}  // namespace varnholt::testbox
