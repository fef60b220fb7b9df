// SPDX-License-Identifier: GPL-3.0-or-later
// The two ears as a stereo 32-bit float WAV file: how the test signal goes to
// the board's sound input and how its recording comes back.
#pragma once

#include <filesystem>

#include "testbox/device.h"

namespace varnholt::testbox {

// Written through the safe replacement; throws std::runtime_error naming the
// file and the reason.
void WriteStereoWav(const std::filesystem::path& path, const EarSignals& ears, int sampleRate);

// Both channels of a stereo file at `sampleRate`, at most `maxFrames` of
// them; throws std::runtime_error naming the file and why it does not read
// (or is not that rate).
EarSignals ReadStereoWav(const std::filesystem::path& path, int sampleRate, std::size_t maxFrames);

}  // namespace varnholt::testbox
