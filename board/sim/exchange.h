// SPDX-License-Identifier: GPL-3.0-or-later
// One caller's side of the command exchanges with a board: the parameter
// block put before a Transmit, the replies taken by Transmit, the reply
// pending for the next Fetch. The in-process library keeps one; the board
// server keeps one per client, so clients never see each other's replies.
// A board that was loaded afresh or unloaded since the last call starts the
// exchange afresh.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "protocol/dsp_protocol.h"

namespace varnholt::board {

class Board;

class Exchange {
 public:
  // The parameter block for a following Transmit(CmdProgram,
  // ProgramPayloadBytes): exactly ParamBlockWords words, else nothing is held.
  void Put(Board& board, const std::int32_t* words, std::int32_t count);
  void Transmit(Board& board, std::int32_t code, std::int32_t payloadBytes);
  // Bytes of the reply to the last Transmit of that code; makes that reply
  // the one Fetch delivers.
  std::int32_t ReplyBytes(Board& board, std::int32_t code);
  // Writes exactly `count` words: the pending reply, zeros past its end or
  // when none is pending. The reply is delivered once.
  void Fetch(Board& board, std::int32_t* buffer, std::int32_t count);
  // The reply Fetch would deliver, taken out (for callers that ship it).
  std::vector<std::uint32_t> TakePending(Board& board);

 private:
  void FollowBoard(const Board& board);

  std::uint64_t generation_ = 0;
  std::optional<ParamBlock> putBlock_;
  std::map<std::int32_t, std::vector<std::uint32_t>> replies_;
  std::vector<std::uint32_t> pending_;
};

}  // namespace varnholt::board
