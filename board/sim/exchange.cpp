// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/sim/exchange.h"

#include <algorithm>
#include <utility>

#include "board/sim/board.h"

namespace varnholt::board {

// Holds one caller's parameter block and replies between calls, and drops them once the board's
// generation number differs from the one last seen. That check runs before held state is used. Put
// stores a block, Transmit uses it up and files a reply by code, ReplyBytes selects a filed reply,
// and Fetch hands the selected one over once.
void Exchange::FollowBoard(const Board& board) {
  if (generation_ == board.Generation()) return;
  generation_ = board.Generation();
  putBlock_.reset();
  replies_.clear();
  pending_.clear();
}

void Exchange::Put(Board& board, const std::int32_t* words, std::int32_t count) {
  FollowBoard(board);
  // A rejected Put also clears the block held before, so a later Transmit cannot program old
  // words.
  putBlock_.reset();
  if (!board.Loaded() || words == nullptr || count != ParamBlockWords) return;
  putBlock_.emplace();
  std::transform(words, words + count, putBlock_->begin(), [](std::int32_t w) { return static_cast<std::uint32_t>(w); });
}

void Exchange::Transmit(Board& board, std::int32_t code, std::int32_t payloadBytes) {
  FollowBoard(board);
  if (!board.Loaded()) return;
  // Any code sent while loaded uses up the block, even a mute or a read, so programming needs a
  // fresh Put each time.
  const auto block = std::exchange(putBlock_, std::nullopt);
  switch (code) {
    case CmdProgram:
      if (block && payloadBytes == ProgramPayloadBytes) board.Program(*block);
      return;
    case CmdMute:
      board.Mute();
      return;
    case CmdUnityGain:
      board.UnityGain();
      return;
    default:
      break;
  }
  auto reply = board.Reply(code);
  // A code without a reply leaves the pending and filed replies as they were.
  if (reply.empty()) return;
  pending_ = reply;
  replies_[code] = std::move(reply);
}

std::int32_t Exchange::ReplyBytes(Board& board, std::int32_t code) {
  FollowBoard(board);
  const auto found = replies_.find(code);
  if (!board.Loaded() || found == replies_.end()) return 0;
  pending_ = found->second;
  return static_cast<std::int32_t>(found->second.size() * sizeof(std::uint32_t));
}

std::vector<std::uint32_t> Exchange::TakePending(Board& board) {
  FollowBoard(board);
  return std::exchange(pending_, {});
}

void Exchange::Fetch(Board& board, std::int32_t* buffer, std::int32_t count) {
  if (buffer == nullptr || count <= 0) return;
  const auto reply = TakePending(board);
  for (std::int32_t i = 0; i < count; ++i) {
    buffer[i] = static_cast<std::size_t>(i) < reply.size() ? static_cast<std::int32_t>(reply[i]) : 0;
  }
}

}  // namespace varnholt::board
