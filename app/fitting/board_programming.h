// SPDX-License-Identifier: GPL-3.0-or-later
// Programming the running board with a fitting, as `varnholt program` does:
// a connection of its own to the board server (never starting, loading or
// resetting the board) and the window's program exchange over it.
#pragma once

#include <filesystem>
#include <string>

#include "protocol/dsp_protocol.h"

namespace varnholt::fitting_window {

// The board a fitting went to: the DSP program file it runs, as its status
// says (empty when the status did not come).
struct ProgrammedBoard {
  std::string programFile;
};

// Sends the parameter block to the board serving `socket`. Throws
// OperationError saying why when nobody listens, the server does not answer
// within its deadline, or the board has no DSP program loaded.
ProgrammedBoard ProgramBoard(const std::filesystem::path& socket, const ParamBlock& block);

}  // namespace varnholt::fitting_window
