// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt-plot's part of `varnholt testbox -o SHEET`: the report read from
// standard input (testbox/sheet_handover.h) drawn as the sheet into SHEET,
// PDF, PNG or SVG as its name ends.
#pragma once

namespace varnholt::plot {

// The program's exit status; a failure is one line on standard error.
int DrawTestBoxSheet(const char* target);

}  // namespace varnholt::plot
