// SPDX-License-Identifier: GPL-3.0-or-later
#include "testbox/engine_device.h"

#include <cmath>

#include "board/engine/compressor_engine.h"
#include "board/engine/level_scale.h"

namespace varnholt::testbox {

namespace {

// Progress is reported about this many times.
constexpr std::size_t ProgressSteps = 100;

}  // namespace

int EngineDevice::SampleRate() const { return varnholt::SampleRate; }

double BoardFullScaleDbSpl() {
  return board::UnitRmsDbSpl - 20.0 * std::log10(board::SineAmplitude(board::UnitRmsDbSpl));
}

EarSignals EngineDevice::Play(const EarSignals& signals, const ProgressReport& progress) {
  board::CompressorEngine engine;
  engine.Program(program_);
  engine.SetLimits(limits_);
  const std::size_t length = signals[0].size() + static_cast<std::size_t>(RecordingMarginSeconds * SampleRate());
  const std::size_t blocks = (length + varnholt::BlockSize - 1) / varnholt::BlockSize;
  EarSignals out;
  for (auto& ear : out) ear.resize(blocks * varnholt::BlockSize);
  std::array<std::array<float, varnholt::BlockSize>, 2> in{};
  const std::size_t reportEvery = std::max<std::size_t>(1, blocks / ProgressSteps);
  for (std::size_t b = 0; b < blocks; ++b) {
    for (std::size_t e = 0; e < 2; ++e) {
      for (std::size_t i = 0; i < varnholt::BlockSize; ++i) {
        const std::size_t n = b * varnholt::BlockSize + i;
        in[e][i] = n < signals[e].size() ? signals[e][n] : 0.0f;
      }
    }
    engine.ProcessBlock(in[0].data(), in[1].data(), out[0].data() + b * varnholt::BlockSize,
                        out[1].data() + b * varnholt::BlockSize);
    if (progress && b % reportEvery == 0) progress(static_cast<double>(b) / blocks);
  }
  return out;
}

}  // namespace varnholt::testbox
