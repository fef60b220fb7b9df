#include "board/sim/looped_samples.h"

#include "board/engine/compressor_engine.h"

namespace varnholt::board {

void LoopedSamples::Fill(float* block) {
  for (int n = 0; n < BlockSize; ++n) {
    block[n] = samples_[position_];
    if (++position_ == samples_.size()) position_ = 0;
  }
}

}  // namespace varnholt::board
