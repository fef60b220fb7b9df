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
#include "board/client/server_port.h"
#include "dsp/dsp_link.h"

namespace varnholt::cli {

// What the commands say when nobody listens on the board's socket.
inline constexpr const char* NoBoardRunning = "no board is running (start the window or `varnholt board start`)";

// A connection to the server at the board's socket (wire::BoardSocketPath()),
// never starting one. Throws CommandFailure: NoBoardRunning when nobody
// listens, else why the connection failed (within the 1 s deadline).
board::client::BoardConnection ConnectToRunningBoard();

class BoardSession {
 public:
  // Connects with ConnectToRunningBoard().
  BoardSession();
  BoardSession(const BoardSession&) = delete;
  BoardSession& operator=(const BoardSession&) = delete;

  DspLink& Link() { return link_; }

  // Programs the fitting as the window's "Program Values" does, after
  // setting its band limits (the board keeps its ceiling). Throws
  // CommandFailure as Check does; with no program loaded the limits are
  // set all the same, as a setting of the board.
  void ProgramFitting(const ParamBlock& block, const board::OutputLimits& limits);

  // Throws CommandFailure when the exchange did not go through: the board
  // is held by another client's run (which it names), the server did not
  // answer within the deadline or went away, or the board has no DSP
  // program loaded (its replies were then empty).
  void Check(ExchangeOutcome outcome) const;

 private:
  board::client::BoardConnection connection_;
  board::client::ServerPort port_;
  DspLink link_;
};

}  // namespace varnholt::cli
