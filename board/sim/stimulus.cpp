// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/sim/stimulus.h"

#include "board/sim/looped_samples.h"
#include "board/sim/made_stimulus.h"
#include "board/sim/wav_channel.h"

namespace varnholt::board {

std::unique_ptr<Stimulus> MakeStimulus(const StimulusSpec& spec, const std::filesystem::path& folder, Ear ear,
                                       std::string* problem) {
  if (spec.kind != StimulusSpec::Kind::Wav) return MakeMadeStimulus(spec, ear);
  std::string why;
  auto samples = ReadWavChannel(folder / std::filesystem::path(spec.wavPath), ear == Ear::Left ? 0 : 1, &why);
  if (!samples) {
    if (problem != nullptr) *problem = spec.wavPath + ": " + why;
    return nullptr;
  }
  return std::make_unique<LoopedSamples>(std::move(*samples));
}

}  // namespace varnholt::board
