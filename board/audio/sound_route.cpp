// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/audio/sound_route.h"

#include <algorithm>

namespace varnholt::board::audio {

SoundRoute::SoundRoute(const SoundSettings& settings, std::unique_ptr<WavInput> file,
                       std::unique_ptr<WavRecorder> recorder)
    : settings_(settings), file_(std::move(file)), recorder_(std::move(recorder)) {}

void SoundRoute::RunSamples(server::LockedBoard& board, const float* captureLeft, const float* captureRight,
                            float* playLeft, float* playRight, int count) noexcept {
  const float* inLeft = nullptr;  // null: the program's stimuli
  const float* inRight = nullptr;
  if (settings_.input == SoundInput::File && file_) {
    file_->Fill(fileLeft_.data(), fileRight_.data(), count);
    inLeft = fileLeft_.data();
    inRight = fileRight_.data();
  } else if (settings_.input == SoundInput::Jack && captureLeft != nullptr) {
    inLeft = captureLeft;
    inRight = captureRight;
  }
  board.TryRunSamples(inLeft, inRight, outLeft_.data(), outRight_.data(), count);
  if (recorder_) {
    for (int done = 0; done < count;) {
      const int part = std::min(count - done, BlockSize - recorded_);
      std::copy_n(outLeft_.begin() + done, part, recordLeft_.begin() + recorded_);
      std::copy_n(outRight_.begin() + done, part, recordRight_.begin() + recorded_);
      done += part;
      recorded_ += part;
      if (recorded_ < BlockSize) break;
      recorder_->Push(recordLeft_.data(), recordRight_.data());
      recorded_ = 0;
    }
  }
  if (playLeft == nullptr) return;
  if (settings_.output == SoundOutput::Jack) {
    std::copy_n(outLeft_.begin(), count, playLeft);
    std::copy_n(outRight_.begin(), count, playRight);
  } else {
    std::fill(playLeft, playLeft + count, 0.0f);
    std::fill(playRight, playRight + count, 0.0f);
  }
}

}  // namespace varnholt::board::audio
