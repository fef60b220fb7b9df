// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/board_programming.h"

#include <string>

#include "board/client/board_connection.h"
#include "board/client/server_port.h"
#include "dsp/dsp_link.h"
#include "errors/operation_error.h"

namespace varnholt::fitting_window {

ProgrammedBoard ProgramBoard(const std::filesystem::path& socket, const fitting::Fitting& fitting) {
  std::string error;
  bool noServer = false;
  auto connection = board::client::BoardConnection::Connect(socket, error, &noServer);
  if (!connection) {
    throw OperationError(noServer ? "No board is running at " + socket.string() +
                                        " (start the window or `varnholt board start`); nothing was programmed"
                                  : "Cannot reach the board: " + error + "; nothing was programmed");
  }
  const std::string lost = "The board server did not answer within " +
                           board::client::DeadlineText(board::client::CallDeadline) + " or closed the connection";
  if (!connection->SetBandLimits(fitting.limits)) throw OperationError(lost + "; nothing was programmed");
  board::client::ServerPort port(*connection);
  DspLink link(port);
  const ExchangeOutcome outcome = link.Program(fitting.block);
  // Held by another client's run (the test box on the board): it says whose.
  if (outcome != ExchangeOutcome::Done && !connection->Refusal().empty()) {
    throw OperationError("The board refused the program: " + connection->Refusal() + "; nothing was programmed");
  }
  switch (outcome) {
    case ExchangeOutcome::Done: {
      const auto status = connection->GetStatus();
      return {.programFile = status ? status->program : std::string()};
    }
    case ExchangeOutcome::NoProgram:
      throw OperationError("The board has no DSP program loaded (start the window, or `varnholt board start "
                           "--program FILE.OUT`); nothing was programmed");
    case ExchangeOutcome::LinkLost:
      throw OperationError(lost);
  }
  return {};
}

}  // namespace varnholt::fitting_window
