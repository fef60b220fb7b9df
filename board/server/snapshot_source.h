// SPDX-License-Identifier: GPL-3.0-or-later
// What a subscriber's snapshot is made of, copied from the board right
// after a block by the thread that ran it (see LockedBoard::WantSnapshot):
// the block counter, the board's state and the replies of the gains in use
// and the magnitudes. Fixed in size, so it is handed over without
// allocating; the levels in dB are worked out on the socket thread
// (board_snapshot.h).
#pragma once

#include <array>
#include <cstdint>

#include "board/sim/board.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::board::server {

struct SnapshotSource {
  std::int64_t block = 0;
  bool loaded = false, programmed = false, muted = false, unity = false;
  std::array<std::uint32_t, ReplyWords(CmdReadInputMagnitudes)> magnitudes{};
  std::array<std::uint32_t, ReplyWords(CmdReadTxInUse)> gains{};
};

// Copies the board's side of a snapshot into `source`.
void FillSnapshotSource(const Board& board, SnapshotSource& source);

}  // namespace varnholt::board::server
