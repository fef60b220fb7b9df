// SPDX-License-Identifier: GPL-3.0-or-later
// The board's sound with its input and output in place, a stretch of
// samples at a time: the input from the program's stimuli, a looped file or
// the device's capture; the output to nothing, the recorder (a block at a
// time) and/or the device. Runs on the clock's thread (the real-time thread
// under JACK): copies only, never waits.
#pragma once

#include <memory>

#include "board/audio/sound_settings.h"
#include "board/audio/wav_input.h"
#include "board/audio/wav_recorder.h"
#include "board/server/locked_board.h"

namespace varnholt::board::audio {

class SoundRoute {
 public:
  // `file` is used when the input is a file, `recorder` when the output is.
  SoundRoute(const SoundSettings& settings, std::unique_ptr<WavInput> file, std::unique_ptr<WavRecorder> recorder);

  // `count` samples (1 to a block) through `board`. Capture may be null (no
  // device); play, when given, gets the output if the output is the
  // device, else silence.
  void RunSamples(server::LockedBoard& board, const float* captureLeft, const float* captureRight,
                  float* playLeft, float* playRight, int count) noexcept;

  const SoundSettings& Settings() const { return settings_; }
  WavRecorder* Recorder() const { return recorder_.get(); }

 private:
  SoundSettings settings_;
  std::unique_ptr<WavInput> file_;
  std::unique_ptr<WavRecorder> recorder_;
  std::array<float, BlockSize> fileLeft_{}, fileRight_{}, outLeft_{}, outRight_{};
  // Output gathered for the recorder, which takes whole blocks.
  std::array<float, BlockSize> recordLeft_{}, recordRight_{};
  int recorded_ = 0;
};

}  // namespace varnholt::board::audio
