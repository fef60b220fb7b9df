// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing of `varnholt plot`, run inside varnholt-plot.
#pragma once

#include "command/command.h"

namespace varnholt::plot {

// Draws the fitting named by the plot command's arguments into its -o file.
void DrawPlot(const cli::Arguments& arguments);
// Measures as `varnholt verify` does, draws the picture into its -o file and
// prints the report.
void DrawVerify(const cli::Arguments& arguments);

}  // namespace varnholt::plot
