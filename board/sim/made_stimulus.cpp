// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/sim/made_stimulus.h"

#include "board/sim/looped_samples.h"
#include "board/sim/shaped_noise.h"
#include "board/sim/tone_stimulus.h"

namespace varnholt::board {

// Turns one ear's settings into a playable stimulus: noises become sample loops made in advance,
// while a tone gets its own stimulus type. A sound file yields null, which the caller must handle.
std::unique_ptr<Stimulus> MakeMadeStimulus(const StimulusSpec& spec, Ear ear) {
  // Different seeds keep the two ears from being given the same seed when both ask for the same
  // noise.
  const std::uint32_t seed = ear == Ear::Left ? 1 : 2;
  switch (spec.kind) {
    case StimulusSpec::Kind::PinkNoise:
      return std::make_unique<LoopedSamples>(ShapedNoise(PinkNoisePower, spec.levelDbSpl, seed));
    case StimulusSpec::Kind::SpeechNoise:
      return std::make_unique<LoopedSamples>(ShapedNoise(SpeechNoisePower, spec.levelDbSpl, seed));
    case StimulusSpec::Kind::Tone:
      return std::make_unique<ToneStimulus>(spec.frequencyHz, spec.levelDbSpl);
    case StimulusSpec::Kind::Silence:
      // One zero is enough because the loop repeats it, whereas an empty run would break the
      // loop's precondition.
      return std::make_unique<LoopedSamples>(std::vector<float>(1, 0.0f));
    case StimulusSpec::Kind::Wav:
      return nullptr;
  }
  return nullptr;
}

}  // namespace varnholt::board
