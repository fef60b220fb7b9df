// SPDX-License-Identifier: GPL-3.0-or-later
// The board's engine fed from a stream of stereo frames: blocks of 128 are
// run as they fill, and the engine's fixed delay is removed, so frame n out
// belongs to frame n in.
#pragma once

#include <array>
#include <vector>

#include "board/engine/compressor_engine.h"

namespace varnholt::cli {

class EngineStream {
 public:
  explicit EngineStream(board::CompressorEngine& engine);

  // Takes `frames` interleaved stereo frames (24 kHz, the engine's level
  // scale) and appends the output frames that are ready to `out`.
  void Push(const float* stereo, std::size_t frames, std::vector<float>& out);
  // Runs silence through until every frame pushed has come out.
  void Finish(std::vector<float>& out);

 private:
  void RunBlock(std::vector<float>& out);

  board::CompressorEngine& engine_;
  std::array<float, BlockSize> inLeft_{};
  std::array<float, BlockSize> inRight_{};
  std::array<float, BlockSize> outLeft_{};
  std::array<float, BlockSize> outRight_{};
  std::size_t filled_ = 0;
  std::size_t delayLeft_;  // output frames still to drop
  std::size_t pushed_ = 0;
  std::size_t emitted_ = 0;
};

}  // namespace varnholt::cli
