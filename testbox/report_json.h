// SPDX-License-Identifier: GPL-3.0-or-later
// A test-box run as one JSON object, and read back for the picture.
#pragma once

#include <string>

#include "testbox/run_report.h"

namespace varnholt::testbox {

// {"device", "fitting", "left", "right"}. With `picture`, also what the
// picture needs: the date, each ear's notes, failure and step envelope.
std::string ReportJson(const TestReport& report, bool picture = false);

// A report read back from ReportJson(report, true); throws
// std::runtime_error naming what does not read.
TestReport ReportFromJson(const std::string& text);

}  // namespace varnholt::testbox
