// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt-monitor's work: the window on the board, or its picture.
#pragma once

#include "command/monitor_command.h"

namespace varnholt::monitor {

// Shows the monitor until it is closed; with a screenshot asked for, draws
// the window into that PNG file (through the safe replacement) after the
// delay and returns. Failures to write throw CommandFailure naming the file.
void RunMonitor(const cli::MonitorOptions& options);

}  // namespace varnholt::monitor
