// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/sim/stimulus.h"

#include "board/sim/looped_samples.h"
#include "board/sim/shaped_noise.h"
#include "board/sim/tone_stimulus.h"
#include "board/sim/wav_channel.h"

namespace varnholt::board {

std::unique_ptr<Stimulus> MakeStimulus(const StimulusSpec& spec, const std::filesystem::path& folder, Ear ear,
                                       std::string* problem) {
  const std::uint32_t seed = ear == Ear::Left ? 1 : 2;
  switch (spec.kind) {
    case StimulusSpec::Kind::PinkNoise:
      return std::make_unique<LoopedSamples>(ShapedNoise(PinkNoisePower, spec.levelDbSpl, seed));
    case StimulusSpec::Kind::SpeechNoise:
      return std::make_unique<LoopedSamples>(ShapedNoise(SpeechNoisePower, spec.levelDbSpl, seed));
    case StimulusSpec::Kind::Tone:
      return std::make_unique<ToneStimulus>(spec.frequencyHz, spec.levelDbSpl);
    case StimulusSpec::Kind::Silence:
      return std::make_unique<LoopedSamples>(std::vector<float>(1, 0.0f));
    case StimulusSpec::Kind::Wav: {
      std::string why;
      auto samples = ReadWavChannel(folder / std::filesystem::path(spec.wavPath), ear == Ear::Left ? 0 : 1, &why);
      if (!samples) {
        if (problem != nullptr) *problem = spec.wavPath + ": " + why;
        return nullptr;
      }
      return std::make_unique<LoopedSamples>(std::move(*samples));
    }
  }
  return nullptr;
}

}  // namespace varnholt::board
