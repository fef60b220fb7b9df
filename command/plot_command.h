// SPDX-License-Identifier: GPL-3.0-or-later
// `varnholt plot`, which varnholt hands over to varnholt-plot: its texts,
// options and checks, read the same by both programs.
#pragma once

#include <functional>

#include "command/command.h"

namespace varnholt::cli {

// plot's texts and options with `draw` as its work: varnholt hands the line
// over to varnholt-plot, which draws.
CommandSpec PlotCommand(std::function<void(const Arguments&)> draw);

}  // namespace varnholt::cli
