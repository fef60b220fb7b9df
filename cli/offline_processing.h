// Running the board's engine over a whole recording, the engine's fixed
// delay removed so the output lines up with the input.
#pragma once

#include <functional>
#include <vector>

#include "board/engine/compressor_engine.h"

namespace varnholt::cli {

struct EarSignals {
  std::vector<float> left;
  std::vector<float> right;  // as long as left
};

// Called now and then with the part done, 0..1.
using ProgressReport = std::function<void(double)>;

// Feeds the signals (24 kHz, the engine's level scale) block by block, then
// zeros until the delayed end is out; returns signals of the input's length.
EarSignals RunEngine(board::CompressorEngine& engine, const EarSignals& input, const ProgressReport& progress);

}  // namespace varnholt::cli
