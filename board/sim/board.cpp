// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/sim/board.h"

#include <algorithm>
#include <atomic>
#include <utility>


namespace varnholt::board {

namespace {

std::uint64_t NextGeneration() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

}  // namespace

bool Board::Load(const std::filesystem::path& programFile) {
  Unload();
  const auto program = PrepareProgram(programFile);
  if (!program) return false;
  Load(*program);
  return true;
}

void Board::Load(const PreparedProgram& program) {
  Unload();
  left_ = program.left->Restarted();
  right_ = program.right->Restarted();
  engine_ = std::make_unique<CompressorEngine>();
  generation_ = NextGeneration();
}

void Board::Unload() {
  engine_.reset();
  left_.reset();
  right_.reset();
  programmed_ = muted_ = unity_ = false;
  blocksRun_ = 0;
  generation_ = NextGeneration();
}

void Board::RunBlocks(int count) {
  for (int i = 0; i < count && Loaded(); ++i) RunBlock(nullptr, nullptr, nullptr, nullptr);
}

void Board::RunBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight) {
  if (!Loaded()) return;
  std::array<float, BlockSize> left{}, right{};
  if (inLeft != nullptr) std::copy(inLeft, inLeft + BlockSize, left.begin()); else left_->Fill(left.data());
  if (inRight != nullptr) std::copy(inRight, inRight + BlockSize, right.begin()); else right_->Fill(right.data());
  engine_->ProcessBlock(left.data(), right.data(), left.data(), right.data());
  if (outLeft != nullptr) std::copy(left.begin(), left.end(), outLeft);
  if (outRight != nullptr) std::copy(right.begin(), right.end(), outRight);
  ++blocksRun_;
}

void Board::Program(const ParamBlock& words) {
  if (!Loaded()) return;
  engine_->Program(words);
  programmed_ = true;
  muted_ = unity_ = false;
}

void Board::Mute() {
  if (!Loaded()) return;
  engine_->Mute();
  muted_ = true;
  unity_ = false;
}

void Board::UnityGain() {
  if (!Loaded()) return;
  engine_->UnityGain();
  unity_ = true;
  muted_ = false;
}

std::vector<std::uint32_t> Board::Reply(std::int32_t code) const {
  return Loaded() ? engine_->Reply(code) : std::vector<std::uint32_t>{};
}

}  // namespace varnholt::board
