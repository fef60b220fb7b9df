// SPDX-License-Identifier: GPL-3.0-or-later
// Starting the board server on demand.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "board/client/board_connection.h"

namespace varnholt::board::client {

// How long a starter waits for a new server's socket to answer.
inline constexpr std::chrono::milliseconds StartDeadline{2000};

// varnholt-board beside the file (program or library) that holds this code
// when it is there (a build), else in the folder the package installs it to
// (VARNHOLT_LIBEXEC_DIR).
std::filesystem::path ServerProgram();

struct StartOptions {
  std::filesystem::path socket;
  // Loaded at start when not empty (absolute).
  std::filesystem::path programFile;
  // The server's --idle-exit; when not set, $VARNHOLT_BOARD_IDLE_EXIT when
  // that is set, else the server's default.
  std::optional<long> idleExitSeconds;
};

// Starts a server detached from the caller (its own session, standard input
// from /dev/null, output and errors appended to board.log beside the socket,
// no descriptor of the caller kept, not the caller's child) and connects to
// it, waiting at most StartDeadline. When a server already answers (or wins
// the race to start), connects to that one. Sets `error` on failure.
std::optional<BoardConnection> StartServer(const StartOptions& options, std::string& error);

// Connects to the server of `socket`, starting one when nobody answers.
std::optional<BoardConnection> ConnectOrStart(const StartOptions& options, std::string& error);

}  // namespace varnholt::board::client
