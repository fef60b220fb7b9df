// SPDX-License-Identifier: GPL-3.0-or-later
// Programming the running board with a fitting, as `varnholt program` does
// (board/client/running_board.h): a connection of its own to the board
// server (never starting, loading or resetting the board), the fitting's band
// limits (its Max Output rows; the board keeps its ceiling), then the
// window's program exchange over it.
#pragma once

#include <filesystem>
#include <string>

#include "fitting/loaded_fitting.h"

namespace varnholt::fitting_window {

// The board a fitting went to: the DSP program file it runs, as its status
// says (empty when the status did not come).
struct ProgrammedBoard {
  std::string programFile;
};

// Sets the fitting's band limits and sends its parameter block to the board
// serving `socket`. Throws OperationError saying why (the running board's
// wording, begun with a capital) when nobody listens, the board is held by
// another client's run, the server does not answer within its deadline, or
// the board has no DSP program loaded.
ProgrammedBoard ProgramBoard(const std::filesystem::path& socket, const fitting::Fitting& fitting);

}  // namespace varnholt::fitting_window
