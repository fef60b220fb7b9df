// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt-plot's part of `varnholt testbox -o SHEET` (command/testbox_sheet_command.h):
// the run's figures read from standard input and drawn as the sheet into
// SHEET, PDF, PNG or SVG as its name ends.
#pragma once

#include <string>

namespace varnholt::plot {

// Figures that do not read, or a sheet that cannot be written, throw
// CommandFailure.
void DrawTestBoxSheet(const std::string& sheet);

}  // namespace varnholt::plot
