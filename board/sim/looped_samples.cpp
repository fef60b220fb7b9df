// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/sim/looped_samples.h"

#include "protocol/dsp_protocol.h"


namespace varnholt::board {

// Plays a shared, unchanging run of samples block by block, wrapping at its end, so the run's
// length need not be a multiple of the block size.
void LoopedSamples::Fill(float* block) {
  const std::vector<float>& samples = *samples_;
  for (int n = 0; n < BlockSize; ++n) {
    block[n] = samples[position_];
    if (++position_ == samples.size()) position_ = 0;
  }
}

// The copy shares the samples but starts at position zero.
std::unique_ptr<Stimulus> LoopedSamples::Restarted() const {
  return std::unique_ptr<Stimulus>(new LoopedSamples(samples_));
}

}  // namespace varnholt::board
