// SPDX-License-Identifier: GPL-3.0-or-later
// The seven C functions' shapes, backed by a BoardConnection instead of the
// library's own state, so code written against a table of them (the
// program's DspFunctions has the same members in the same order) can run its
// exchanges on a running board without VH_Initialize:
//
//   auto board = BoardConnection::Connect(wire::BoardSocketPath(), error);
//   const BoardFunctions f = BindBoardFunctions(*board);
//   DspFunctions table{f.initialize, f.close, f.dllVersion, f.dspFuncTx,
//                      f.dspFuncRx, f.putIntArray, f.getIntArray};
//
// The functions are plain function pointers, so the binding is process-wide:
// one connection at a time, until UnbindBoardFunctions() (which must come
// before the connection is destroyed). Unbound, or once the link failed, they
// return the library's failure values (Rx 0, Get zeros, the others -1).
#pragma once

#include <cstdint>

#include "board/client/board_connection.h"

namespace varnholt::board::client {

// The version text the library reports.
inline constexpr char BoardVersionText[] = "VARNHOLTDLL simulated board 1.0.0";

struct BoardFunctions {
  std::int32_t (*initialize)(const unsigned char* lengthPrefixedPath);
  std::int32_t (*close)();
  const char* (*dllVersion)();
  std::int32_t (*dspFuncTx)(std::int32_t code, std::int32_t payloadBytes);
  std::int32_t (*dspFuncRx)(std::int32_t code);
  std::int32_t (*putIntArray)(const std::int32_t* words, std::int32_t count);
  std::int32_t (*getIntArray)(std::int32_t* buffer, std::int32_t count);
};

BoardFunctions BindBoardFunctions(BoardConnection& connection);
void UnbindBoardFunctions();

// The path given to VH_Initialize (a length byte, then that many
// Windows-1252 bytes) as the absolute UTF-8 path the server loads.
std::string ProgramPathFromLengthPrefixed(const unsigned char* lengthPrefixedPath);

}  // namespace varnholt::board::client
