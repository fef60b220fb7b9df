// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/engine_stream.h"

#include <algorithm>

namespace varnholt::cli {

EngineStream::EngineStream(board::CompressorEngine& engine)
    : engine_(engine), delayLeft_(static_cast<std::size_t>(std::max(0, engine.LatencySamples()))) {}

void EngineStream::Push(const float* stereo, std::size_t frames, std::vector<float>& out) {
  for (std::size_t i = 0; i < frames; ++i) {
    inLeft_[filled_] = stereo[2 * i];
    inRight_[filled_] = stereo[2 * i + 1];
    ++pushed_;
    if (++filled_ == inLeft_.size()) RunBlock(out);
  }
}

void EngineStream::Finish(std::vector<float>& out) {
  while (emitted_ < pushed_) {
    std::fill(inLeft_.begin() + static_cast<std::ptrdiff_t>(filled_), inLeft_.end(), 0.0f);
    std::fill(inRight_.begin() + static_cast<std::ptrdiff_t>(filled_), inRight_.end(), 0.0f);
    RunBlock(out);
  }
}

void EngineStream::RunBlock(std::vector<float>& out) {
  engine_.ProcessBlock(inLeft_.data(), inRight_.data(), outLeft_.data(), outRight_.data());
  filled_ = 0;
  for (std::size_t i = 0; i < outLeft_.size(); ++i) {
    if (delayLeft_ > 0) {
      --delayLeft_;
    } else if (emitted_ < pushed_) {
      out.push_back(outLeft_[i]);
      out.push_back(outRight_[i]);
      ++emitted_;
    }
  }
}

}  // namespace varnholt::cli
