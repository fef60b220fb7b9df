// SPDX-License-Identifier: GPL-3.0-or-later
// The seven C functions as a DspFunctions table, backed by a BoardConnection
// instead of the library's own state, so code written against the table can
// run its exchanges on a running board without VH_Initialize:
//
//   auto board = BoardConnection::Connect(wire::BoardSocketPath(), error);
//   DspLink link(BindBoardFunctions(*board));
//
// The functions are plain function pointers, so the binding is process-wide:
// one connection at a time, until UnbindBoardFunctions() (which must come
// before the connection is destroyed). Unbound, or once the link failed, they
// return the library's failure values (Rx 0, Get zeros, the others -1).
#pragma once

#include <string>

#include "board/client/board_connection.h"
#include "protocol/dsp_functions.h"

namespace varnholt::board::client {

// The version text the library reports.
inline constexpr char BoardVersionText[] = "VARNHOLTDLL simulated board 1.0.0";

DspFunctions BindBoardFunctions(BoardConnection& connection);
void UnbindBoardFunctions();

// The path given to VH_Initialize (a length byte, then that many
// Windows-1252 bytes) as the absolute UTF-8 path the server loads.
std::string ProgramPathFromLengthPrefixed(const unsigned char* lengthPrefixedPath);

}  // namespace varnholt::board::client
