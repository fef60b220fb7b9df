// SPDX-License-Identifier: GPL-3.0-or-later
// What the simulated board hears in one ear, one block at a time.
#pragma once

#include <filesystem>
#include <memory>

#include "board/sim/program_file.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::board {

class Stimulus {
 public:
  virtual ~Stimulus() = default;
  // Writes the next 128 samples.
  virtual void Fill(float* block) = 0;
  // A new stimulus playing the same from the start, sharing what was made
  // (a noise loop, a sound file's samples) with this one.
  virtual std::unique_ptr<Stimulus> Restarted() const = 0;
};

// A relative WAV path is taken from `folder`. Nothing when the WAV cannot be
// used (missing, unreadable, not 24000 Hz, empty, too long); `problem`, when
// given, then names the file and says why.
std::unique_ptr<Stimulus> MakeStimulus(const StimulusSpec& spec, const std::filesystem::path& folder, Ear ear,
                                       std::string* problem = nullptr);

}  // namespace varnholt::board
