// SPDX-License-Identifier: GPL-3.0-or-later
// One channel of a WAV file as float samples (integer formats scaled to -1..1).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace varnholt::board {

// The channel (from 0) is clamped to the channels the file has. Nothing when
// the file is missing or unreadable, empty, longer than ten minutes or not at
// the board's 24000 Hz; `problem`, when given, then says which.
std::optional<std::vector<float>> ReadWavChannel(const std::filesystem::path& path, int channel,
                                                 std::string* problem = nullptr);

}  // namespace varnholt::board
