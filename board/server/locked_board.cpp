// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/server/locked_board.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "board/engine/compressor_engine.h"
#include "board/engine/level_scale.h"

namespace varnholt::board::server {

LockedBoard::LockedBoard() : board_(std::make_unique<Board>()) { SetLimits(limits_); }

LockedBoard::~LockedBoard() = default;

void LockedBoard::RunProgramBlocks(int count) {
  for (int i = 0; i < count; ++i) {
    std::lock_guard guard(lock_);
    if (!board_->Loaded()) return;
    board_->RunBlock(nullptr, nullptr, nullptr, nullptr);
    ++blocks_;
    PublishSnapshotIfWanted();
  }
}

void LockedBoard::PublishSnapshotIfWanted() {
  if (!snapshotWanted_.load(std::memory_order_acquire) || !snapshotWanted_.exchange(false)) return;
  FillSnapshotSource(*board_, snapshots_.Back());
  snapshots_.Publish();
}

bool LockedBoard::TryRunSamples(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                int count) {
  std::unique_lock guard(lock_, std::try_to_lock);
  if (!guard.owns_lock() || !board_->Loaded()) {
    if (outLeft != nullptr) std::fill(outLeft, outLeft + count, 0.0f);
    if (outRight != nullptr) std::fill(outRight, outRight + count, 0.0f);
    if (guard.owns_lock()) return true;
    ++lateBlocks_;
    return false;
  }
  const int completed = board_->RunSamples(inLeft, inRight, outLeft, outRight, count);
  blocks_ += completed;
  if (completed > 0) PublishSnapshotIfWanted();
  return true;
}

bool LockedBoard::Load(const std::filesystem::path& programFile, std::string* problem) {
  // The new board is built (files read, noise made, unless the file is the
  // one loaded last and unchanged) without holding the clock up; the old
  // one is destroyed after the swap, also outside.
  const auto program = programs_.Get(programFile, problem);
  auto fresh = std::make_unique<Board>();
  const bool loaded = program != nullptr;
  fresh->SetLimits(limits_);
  if (loaded) fresh->Load(*program);
  {
    std::lock_guard guard(lock_);
    std::swap(board_, fresh);
    programFile_ = programFile;
  }
  return loaded;
}

void LockedBoard::Unload() {
  auto empty = std::make_unique<Board>();
  empty->SetLimits(limits_);
  empty->Unload();
  std::lock_guard guard(lock_);
  std::swap(board_, empty);
}

void LockedBoard::SetLimits(const OutputLimits& limits) {
  limits_ = limits;
  {
    std::lock_guard guard(lock_);
    board_->SetLimits(limits);
  }
  for (int e = 0; e < 2; ++e) {
    ceilingPeaks_[e] = limits.ceilingDbSpl[e] == NoCeiling ? std::numeric_limits<float>::infinity()
                                                           : static_cast<float>(SineAmplitude(limits.ceilingDbSpl[e]));
  }
}

}  // namespace varnholt::board::server
