// SPDX-License-Identifier: GPL-3.0-or-later
// `varnholt board limit`: sets the running board's output limits (the band
// limits from a fitting's Max Output rows or typed, or none, and the
// ceiling); and how the status shows them.
#pragma once

#include <nlohmann/json.hpp>

#include "board/engine/output_limits.h"
#include "command/command.h"

namespace varnholt::cli {

// The subcommand's spec, run included.
CommandSpec BoardLimitCommand();

// {"left": {"ceiling_db_spl": 132, "bands_db_spl": [100, null, ...]}, "right": ...}
// with null for a band without a limit.
nlohmann::ordered_json LimitsJson(const board::OutputLimits& limits);

}  // namespace varnholt::cli
