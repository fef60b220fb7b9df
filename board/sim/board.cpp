// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/sim/board.h"

#include <algorithm>
#include <atomic>
#include <utility>


namespace varnholt::board {

namespace {

// Feeds a loaded program's two stimuli, or samples the caller hands in, through one compressor
// engine and counts the blocks completed. Loading builds a new engine and restarts both stimuli;
// while no engine exists, the calls that need one do nothing or return an empty result. Loading
// and unloading draw a new number from a process-wide atomic counter, which an exchange compares
// with its own to notice that the replies it holds are stale. The output limits outlive the
// engine, so each new one is given them again.
std::uint64_t NextGeneration() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

}  // namespace

bool Board::Load(const std::filesystem::path& programFile) {
  // Unloading comes first, so that a file that cannot be prepared still leaves the board unloaded.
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
  engine_->SetLimits(limits_);
  // Marks the stimulus buffer as used up, so the first run fills it from the restarted stimuli
  // instead of playing leftovers.
  stimulusUsed_ = BlockSize;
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

int Board::RunSamples(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int count) {
  if (!Loaded()) return 0;
  int completed = 0;
  std::array<float, BlockSize> left{}, right{};
  for (int done = 0; done < count;) {
    // Both ears are refilled together even when only one lacks input, which keeps the two stimuli
    // in step.
    if (stimulusUsed_ == BlockSize && (inLeft == nullptr || inRight == nullptr)) {
      left_->Fill(stimulus_[0].data());
      right_->Fill(stimulus_[1].data());
      stimulusUsed_ = 0;
    }
    // A part never crosses the end of the stimulus block. From a used-up buffer, 200 samples go as
    // 128 and then 72, leaving 56 for the next call. With both inputs given the count may stay at
    // 128, which the remainder turns into offset 0.
    const int part = std::min(count - done, BlockSize - (stimulusUsed_ % BlockSize));
    const float* stimulusLeft = stimulus_[0].data() + stimulusUsed_ % BlockSize;
    const float* stimulusRight = stimulus_[1].data() + stimulusUsed_ % BlockSize;
    std::copy_n(inLeft != nullptr ? inLeft + done : stimulusLeft, part, left.begin());
    std::copy_n(inRight != nullptr ? inRight + done : stimulusRight, part, right.begin());
    if (inLeft == nullptr || inRight == nullptr) stimulusUsed_ += part;
    completed += engine_->Process(left.data(), right.data(), left.data(), right.data(), part);
    if (outLeft != nullptr) std::copy_n(left.begin(), part, outLeft + done);
    if (outRight != nullptr) std::copy_n(right.begin(), part, outRight + done);
    done += part;
  }
  blocksRun_ += completed;
  return completed;
}

void Board::SetLimits(const OutputLimits& limits) {
  limits_ = limits;
  if (Loaded()) engine_->SetLimits(limits);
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

void Board::ReplyInto(std::int32_t code, std::span<std::uint32_t> into) const {
  if (Loaded()) engine_->ReplyInto(code, into);
}

}  // namespace varnholt::board
