// Handing `varnholt plot` over to the program that draws.
#pragma once

#include <filesystem>

namespace varnholt::cli {

// The file name of the drawing program, beside the running program or, once
// installed, in the helpers' folder.
inline constexpr const char* PlotHelperName = "varnholt-plot";

// Replaces this process with varnholt-plot from the running program's
// folder, else from the helpers' folder, with the same arguments. Returns only by throwing CommandFailure
// naming the helper when it cannot be started.
[[noreturn]] void HandOverToPlotHelper(char** argv);

}  // namespace varnholt::cli
