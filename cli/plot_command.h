// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing of `varnholt plot`, run inside varnholt-plot.
#pragma once

#include "cli/command.h"

namespace varnholt::cli {

// Draws the fitting named by the plot command's arguments into its -o file.
void DrawPlot(const Arguments& arguments);

}  // namespace varnholt::cli
