// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt-monitor: the Qt half of `varnholt monitor`, started by varnholt
// with the same arguments.
#include "app/monitor/run_monitor.h"
#include "command/monitor_command.h"
#include "command/program_frame.h"

int main(int argc, char** argv) {
  return varnholt::cli::RunProgram(argc, argv, {varnholt::cli::MonitorCommand(varnholt::monitor::RunMonitor)});
}
