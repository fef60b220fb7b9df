// SPDX-License-Identifier: GPL-3.0-or-later
// The help texts, made from the command table: the program's overview and
// one text per command.
#pragma once

#include <span>
#include <string>

#include "command/command.h"

namespace varnholt::cli {

// The overview of all commands.
std::string OverviewText(std::span<const CommandSpec> commands);

// The help of one command; `path` holds the command and any subcommand,
// outermost first.
std::string CommandHelpText(std::span<const CommandSpec* const> path);

}  // namespace varnholt::cli
