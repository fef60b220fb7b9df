#include "cli/offline_processing.h"

#include <algorithm>

namespace varnholt::cli {

namespace {

constexpr std::size_t ProgressEveryBlocks = 256;

}  // namespace

EarSignals RunEngine(board::CompressorEngine& engine, const EarSignals& input, const ProgressReport& progress) {
  const std::size_t frames = input.left.size();
  const std::size_t delay = static_cast<std::size_t>(std::max(0, engine.LatencySamples()));
  const std::size_t block = board::BlockSize;
  const std::size_t blocks = (frames + delay + block - 1) / block;
  const std::size_t padded = blocks * block;

  std::vector<float> inLeft(padded, 0.0f);
  std::vector<float> inRight(padded, 0.0f);
  std::copy(input.left.begin(), input.left.end(), inLeft.begin());
  std::copy(input.right.begin(), input.right.end(), inRight.begin());
  std::vector<float> outLeft(padded, 0.0f);
  std::vector<float> outRight(padded, 0.0f);

  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t at = b * block;
    engine.ProcessBlock(inLeft.data() + at, inRight.data() + at, outLeft.data() + at, outRight.data() + at);
    if (progress && b % ProgressEveryBlocks == 0) progress(static_cast<double>(b) / blocks);
  }
  if (progress) progress(1.0);

  const auto from = static_cast<std::ptrdiff_t>(delay);
  const auto to = static_cast<std::ptrdiff_t>(delay + frames);
  return {std::vector<float>(outLeft.begin() + from, outLeft.begin() + to),
          std::vector<float>(outRight.begin() + from, outRight.begin() + to)};
}

}  // namespace varnholt::cli
