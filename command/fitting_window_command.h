// SPDX-License-Identifier: GPL-3.0-or-later
// `varnholt fitting`, which varnholt hands over to varnholt-fitting: its
// texts and options, read the same by both programs.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "command/command.h"

namespace varnholt::cli {

// What `varnholt fitting` was asked to open.
struct FittingWindowOptions {
  std::optional<std::filesystem::path> configuration;  // FILE.HAC
  std::optional<std::filesystem::path> audiogram;      // --audiogram A.csv
};

FittingWindowOptions ReadFittingWindowOptions(const Arguments& arguments);

// fitting's texts and options with `show` as its work: varnholt hands the
// line over to varnholt-fitting, which shows the window.
CommandSpec FittingWindowCommand(std::function<void(const FittingWindowOptions&)> show);

}  // namespace varnholt::cli
