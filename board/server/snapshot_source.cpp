// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/server/snapshot_source.h"

namespace varnholt::board::server {

namespace {

// Zeros while the board is unloaded; no allocation (the audio thread calls this).
template <std::size_t N>
void CopyReply(const Board& board, std::int32_t code, std::array<std::uint32_t, N>& into) {
  into.fill(0);
  board.ReplyInto(code, into);
}

}  // namespace

void FillSnapshotSource(const Board& board, SnapshotSource& source) {
  source.block = board.BlocksRun();
  source.loaded = board.Loaded();
  source.programmed = board.Programmed();
  source.muted = board.Muted();
  source.unity = board.Unity();
  CopyReply(board, CmdReadInputMagnitudes, source.magnitudes);
  CopyReply(board, CmdReadTxInUse, source.gains);
}

}  // namespace varnholt::board::server
