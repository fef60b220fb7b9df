#include "board/sim/board.h"

#include <algorithm>
#include <utility>

#include "board/engine/engine_parameters.h"
#include "board/sim/program_file.h"

namespace varnholt::board {

bool Board::Load(const std::filesystem::path& programFile) {
  Unload();
  const auto program = ReadProgramFile(programFile);
  if (!program) return false;
  const auto folder = programFile.parent_path();
  auto left = MakeStimulus(program->left, folder, Ear::Left);
  auto right = MakeStimulus(program->right, folder, Ear::Right);
  if (!left || !right) return false;
  left_ = std::move(left);
  right_ = std::move(right);
  engine_ = std::make_unique<CompressorEngine>();
  return true;
}

void Board::Unload() {
  engine_.reset();
  left_.reset();
  right_.reset();
  putBlock_.reset();
  replies_.clear();
  pending_.clear();
}

void Board::RunBlocks(int count) {
  if (!Loaded()) return;
  std::array<float, BlockSize> left{}, right{};
  for (int i = 0; i < count; ++i) {
    left_->Fill(left.data());
    right_->Fill(right.data());
    engine_->ProcessBlock(left.data(), right.data(), left.data(), right.data());
  }
}

void Board::Put(const std::int32_t* words, std::int32_t count) {
  putBlock_.reset();
  if (!Loaded() || words == nullptr || count != ParameterWordCount) return;
  putBlock_.emplace();
  std::transform(words, words + count, putBlock_->begin(), [](std::int32_t w) { return static_cast<std::uint32_t>(w); });
}

void Board::Transmit(std::int32_t code, std::int32_t payloadBytes) {
  if (!Loaded()) return;
  const auto block = std::exchange(putBlock_, std::nullopt);
  switch (code) {
    case CmdProgram:
      if (block && payloadBytes == ProgramPayloadBytes) engine_->Program(*block);
      return;
    case CmdMute:
      engine_->Mute();
      return;
    case CmdUnityGain:
      engine_->UnityGain();
      return;
    default:
      break;
  }
  auto reply = engine_->Reply(code);
  if (reply.empty()) return;
  pending_ = reply;
  replies_[code] = std::move(reply);
}

std::int32_t Board::ReplyBytes(std::int32_t code) {
  const auto found = replies_.find(code);
  if (!Loaded() || found == replies_.end()) return 0;
  pending_ = found->second;
  return static_cast<std::int32_t>(found->second.size() * sizeof(std::uint32_t));
}

void Board::Fetch(std::int32_t* buffer, std::int32_t count) {
  if (buffer == nullptr || count <= 0) return;
  const auto reply = std::exchange(pending_, {});
  for (std::int32_t i = 0; i < count; ++i) {
    buffer[i] = static_cast<std::size_t>(i) < reply.size() ? static_cast<std::int32_t>(reply[i]) : 0;
  }
}

}  // namespace varnholt::board
