// SPDX-License-Identifier: GPL-3.0-or-later
// Handing `varnholt testbox -o SHEET` over to the drawing program, with the
// figures on its standard input (command/testbox_sheet_command.h).
#pragma once

#include <string>

#include "testbox/run_report.h"

namespace varnholt::cli {

// Replaces this process with varnholt-plot drawing `report` into `target`;
// returns only by throwing CommandFailure.
[[noreturn]] void HandOverSheet(const testbox::TestReport& report, const std::string& target);

}  // namespace varnholt::cli
