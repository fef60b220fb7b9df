// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/sim/tone_stimulus.h"

#include <cmath>
#include <numbers>

#include "board/engine/level_scale.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::board {

ToneStimulus::ToneStimulus(double frequencyHz, double levelDbSpl)
    : amplitude_(SineAmplitude(levelDbSpl)), phaseStep_(2.0 * std::numbers::pi * frequencyHz / SampleRate) {}

void ToneStimulus::Fill(float* block) {
  for (int n = 0; n < BlockSize; ++n) {
    block[n] = static_cast<float>(amplitude_ * std::sin(phase_));
    phase_ = std::fmod(phase_ + phaseStep_, 2.0 * std::numbers::pi);
  }
}

std::unique_ptr<Stimulus> ToneStimulus::Restarted() const {
  auto fresh = std::make_unique<ToneStimulus>(*this);
  fresh->phase_ = 0.0;
  return fresh;
}

}  // namespace varnholt::board
