// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/audio/sound_route.h"

#include <algorithm>

namespace varnholt::board::audio {

SoundRoute::SoundRoute(const SoundSettings& settings, std::unique_ptr<WavInput> file,
                       std::unique_ptr<WavRecorder> recorder)
    : settings_(settings), file_(std::move(file)), recorder_(std::move(recorder)) {}

void SoundRoute::RunBlock(server::LockedBoard& board, const float* captureLeft, const float* captureRight,
                          float* playLeft, float* playRight) noexcept {
  const float* inLeft = nullptr;  // null: the program's stimuli
  const float* inRight = nullptr;
  if (settings_.input == SoundInput::File && file_) {
    file_->Fill(fileLeft_.data(), fileRight_.data());
    inLeft = fileLeft_.data();
    inRight = fileRight_.data();
  } else if (settings_.input == SoundInput::Jack && captureLeft != nullptr) {
    inLeft = captureLeft;
    inRight = captureRight;
  }
  board.TryRunBlock(inLeft, inRight, outLeft_.data(), outRight_.data());
  if (recorder_) recorder_->Push(outLeft_.data(), outRight_.data());
  if (playLeft == nullptr) return;
  if (settings_.output == SoundOutput::Jack) {
    std::copy(outLeft_.begin(), outLeft_.end(), playLeft);
    std::copy(outRight_.begin(), outRight_.end(), playRight);
  } else {
    std::fill(playLeft, playLeft + BlockSize, 0.0f);
    std::fill(playRight, playRight + BlockSize, 0.0f);
  }
}

}  // namespace varnholt::board::audio
