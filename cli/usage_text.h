// The help texts: the program's overview and one text per command.
#pragma once

#include <string>

#include "cli/command_line.h"

namespace varnholt::cli {

// Command::None gives the overview of all commands.
std::string UsageText(Command command);

}  // namespace varnholt::cli
