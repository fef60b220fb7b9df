// SPDX-License-Identifier: GPL-3.0-or-later
// `varnholt monitor`, which varnholt hands over to varnholt-monitor: its
// texts and options, read the same by both programs.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "command/command.h"

namespace varnholt::cli {

// What `varnholt monitor` was asked for: a picture after a delay, or the live window.
struct MonitorOptions {
  std::optional<std::filesystem::path> screenshot;
  double afterSeconds = 0.0;
};

// The monitor's options, checked (UsageError otherwise).
MonitorOptions ReadMonitorOptions(const Arguments& arguments);

// monitor's texts and options with `show` as its work: varnholt hands the line
// over to varnholt-monitor, which shows the window.
CommandSpec MonitorCommand(std::function<void(const MonitorOptions&)> show);

}  // namespace varnholt::cli
