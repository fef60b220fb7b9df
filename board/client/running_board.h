// SPDX-License-Identifier: GPL-3.0-or-later
// The running board reached for one job, as `varnholt`'s board commands,
// the fitting window and the monitor reach it: a connection of the caller's
// own to the server already there (never starting, loading or resetting the
// board), the program exchange on it, and the one wording of why it did not
// go through. The texts are written for the command line's line
// ("varnholt: no board is running at …"); the windows begin them with a
// capital (text/sentence_start.h).
//
//   auto board = ConnectToRunningBoard(wire::BoardSocketPath());  // throws RunningBoardError
//   ProgramRunningBoard(board, fitting.block, fitting.limits);
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "board/client/board_connection.h"
#include "board/engine/output_limits.h"
#include "dsp/dsp_link.h"
#include "errors/command_failure.h"

namespace varnholt::board::client {

// What is said when nobody listens at `socket`.
std::string NoBoardRunningText(const std::filesystem::path& socket);

// Why the running board could not be used; a CommandFailure, so the command
// line reports it as it is and ends with status 1.
class RunningBoardError : public CommandFailure {
 public:
  RunningBoardError(const std::string& message, bool sentNothing)
      : CommandFailure(message), sentNothing_(sentNothing) {}
  // False only when the link went while a program went out: part of it may
  // have reached the board.
  bool SentNothing() const { return sentNothing_; }

 private:
  bool sentNothing_;
};

// A connection to the server at `socket` within the call deadline, never
// starting one; none when there is none, with `why` saying why
// (NoBoardRunningText when nobody listens, `noServer` then set).
std::optional<BoardConnection> ReachRunningBoard(const std::filesystem::path& socket, std::string& why,
                                                 bool* noServer = nullptr);
// The same, throwing RunningBoardError(why).
BoardConnection ConnectToRunningBoard(const std::filesystem::path& socket);

// Throws RunningBoardError when an exchange on `connection` did not go
// through: the board is held by another client's run (its refusal names
// whose), the server did not answer within the deadline or went away, or the
// board has no DSP program loaded (its replies were then empty).
void CheckExchange(const BoardConnection& connection, ExchangeOutcome outcome);

// Programs a fitting as the window's "Program Values" does, after setting its
// band limits (the board keeps its ceiling), and checks it as CheckExchange
// does. With no program loaded the limits are set all the same, as a setting
// of the board.
void ProgramRunningBoard(BoardConnection& connection, const ParamBlock& block, const OutputLimits& limits);

}  // namespace varnholt::board::client
