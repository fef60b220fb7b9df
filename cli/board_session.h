// SPDX-License-Identifier: GPL-3.0-or-later
// The board a window is using, reached through its server for one command.
//
//   BoardSession board;                          // connects; never loads or resets the board
//   const Reply reply = board.Link().Read(CmdReadKnees);  // the window's exchange
//   BoardSession::Check(reply.outcome);          // throws when it did not go through
//
// The DspLink it gives runs the same exchange patterns (and waits) as the
// window's, over a port on the session's own connection
// (board/client/server_port.h); the commands never call its Initialize or
// Close.
#pragma once

#include "board/client/board_connection.h"
#include "board/client/running_board.h"
#include "board/client/server_port.h"
#include "dsp/dsp_link.h"

namespace varnholt::cli {

// A connection to the server at the board's socket (wire::BoardSocketPath()),
// never starting one (board/client/running_board.h). Throws a
// CommandFailure saying why not (within the 1 s deadline).
board::client::BoardConnection ConnectToRunningBoard();

class BoardSession {
 public:
  // Connects with ConnectToRunningBoard().
  BoardSession();
  BoardSession(const BoardSession&) = delete;
  BoardSession& operator=(const BoardSession&) = delete;

  DspLink& Link() { return link_; }

  // Programs the fitting as the window's "Program Values" does, after
  // setting its band limits (board::client::ProgramRunningBoard). Throws
  // CommandFailure as Check does.
  void ProgramFitting(const ParamBlock& block, const board::OutputLimits& limits);

  // Throws CommandFailure when the exchange did not go through
  // (board::client::CheckExchange).
  void Check(ExchangeOutcome outcome) const;

 private:
  board::client::BoardConnection connection_;
  board::client::ServerPort port_;
  DspLink link_;
};

}  // namespace varnholt::cli
