// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/board_programming.h"

#include <string>

#include "board/client/running_board.h"
#include "errors/operation_error.h"
#include "text/sentence_start.h"

namespace varnholt::fitting_window {

ProgrammedBoard ProgramBoard(const std::filesystem::path& socket, const fitting::Fitting& fitting) {
  try {
    auto connection = board::client::ConnectToRunningBoard(socket);
    board::client::ProgramRunningBoard(connection, fitting.block, fitting.limits);
    const auto status = connection.GetStatus();
    return {.programFile = status ? status->program : std::string()};
  } catch (const board::client::RunningBoardError& error) {
    throw OperationError(SentenceStart(error.what()) + (error.SentNothing() ? "; nothing was programmed" : ""));
  }
}

}  // namespace varnholt::fitting_window
