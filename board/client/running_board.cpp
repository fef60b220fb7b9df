// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/client/running_board.h"

#include <utility>

#include "board/client/server_port.h"

namespace varnholt::board::client {
namespace {

const std::string NoProgramLoaded =
    "the board has no DSP program loaded (start the window, or `varnholt board start --program FILE.OUT`)";

std::string NoAnswer() {
  return "the board server did not answer within " + DeadlineText(CallDeadline) + " or closed the connection";
}

// Throws RunningBoardError saying why `outcome` is not Done: the refusal
// first, when the board is held by another client's run (a refused call
// changes nothing).
void CheckOutcome(const BoardConnection& connection, ExchangeOutcome outcome, bool sentNothing) {
  if (outcome != ExchangeOutcome::Done && !connection.Refusal().empty()) {
    throw RunningBoardError(connection.Refusal(), true);
  }
  switch (outcome) {
    case ExchangeOutcome::Done:
      return;
    case ExchangeOutcome::NoProgram:
      throw RunningBoardError(NoProgramLoaded, sentNothing);
    case ExchangeOutcome::LinkLost:
      throw RunningBoardError(NoAnswer(), sentNothing);
  }
}

}  // namespace

std::string NoBoardRunningText(const std::filesystem::path& socket) {
  return "no board is running at " + socket.string() + " (start the window or `varnholt board start`)";
}

std::optional<BoardConnection> ReachRunningBoard(const std::filesystem::path& socket, std::string& why,
                                                 bool* noServer) {
  bool none = false;
  auto connection = BoardConnection::Connect(socket, why, &none);
  if (!connection && none) why = NoBoardRunningText(socket);
  if (noServer) *noServer = none;
  return connection;
}

BoardConnection ConnectToRunningBoard(const std::filesystem::path& socket) {
  std::string why;
  if (auto connection = ReachRunningBoard(socket, why)) return std::move(*connection);
  throw RunningBoardError(why, true);
}

void CheckExchange(const BoardConnection& connection, ExchangeOutcome outcome) {
  CheckOutcome(connection, outcome, outcome != ExchangeOutcome::LinkLost);
}

void ProgramRunningBoard(BoardConnection& connection, const ParamBlock& block, const OutputLimits& limits) {
  if (!connection.SetBandLimits(limits)) CheckOutcome(connection, ExchangeOutcome::LinkLost, true);
  ServerPort port(connection);
  DspLink link(port);
  CheckExchange(connection, link.Program(block));
}

}  // namespace varnholt::board::client
