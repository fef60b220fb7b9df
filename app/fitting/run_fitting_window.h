// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt-fitting's work: the fitting window on the board, until it is closed.
#pragma once

#include "command/fitting_window_command.h"

namespace varnholt::fitting_window {

// Shows the window with the files asked for opened (a file that does not
// read shows its error box; the window starts without it). With an
// audiogram and no fitting file, the window starts with its plain fit.
void RunFittingWindow(const cli::FittingWindowOptions& options);

}  // namespace varnholt::fitting_window
