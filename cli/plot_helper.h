// SPDX-License-Identifier: GPL-3.0-or-later
// Handing `varnholt plot` over to the program that draws.
#pragma once

#include <filesystem>

namespace varnholt::cli {

// The file name of the drawing program, beside the running program or, once
// installed, in the helpers' folder.
inline constexpr const char* PlotHelperName = "varnholt-plot";
// The live view of `varnholt monitor`, found the same way.
inline constexpr const char* MonitorHelperName = "varnholt-monitor";
// The fitting window of `varnholt fitting`, found the same way.
inline constexpr const char* FittingHelperName = "varnholt-fitting";

// Replaces this process with varnholt-plot from the running program's
// folder, else from the helpers' folder, with the same arguments. Returns only by throwing CommandFailure
// naming the helper when it cannot be started.
[[noreturn]] void HandOverToPlotHelper(char** argv);
// The same for the helper `name`; `what` names it in the error ("the monitor").
[[noreturn]] void HandOverToHelper(const char* name, const char* what, char** argv);

}  // namespace varnholt::cli
