// SPDX-License-Identifier: GPL-3.0-or-later
// Where the board server listens, and the rules for its folder; the server
// and its clients use the same ones.
#pragma once

#include <filesystem>
#include <string>

namespace varnholt::board::wire {

// $VARNHOLT_BOARD_SOCKET when set and not empty, else
// $XDG_RUNTIME_DIR/varnholt/board.sock, else /tmp/varnholt-<uid>/board.sock.
std::filesystem::path BoardSocketPath();

// Makes the socket's folder (mode 0700) when it is missing; the folder above
// must exist. Returns an empty text when the folder is fit for the socket,
// else why not: not a folder (links are not followed), owned by another
// user, or open to group or others.
std::string PrepareSocketFolder(const std::filesystem::path& socket);

}  // namespace varnholt::board::wire
