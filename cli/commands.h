// The three commands. Each writes its result and returns normally, or throws
// CommandFailure / OperationError, which the program reports with status 1.
#pragma once

#include <ostream>

#include "cli/command_line.h"

namespace varnholt::cli {

void RunBlock(const CommandLine& line, std::ostream& out);
void RunPlot(const CommandLine& line);
void RunProcess(const CommandLine& line);

}  // namespace varnholt::cli
