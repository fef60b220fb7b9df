// SPDX-License-Identifier: GPL-3.0-or-later
// The DSP program file: key = value lines describing what the simulated board
// runs (sample rate, block size and one stimulus per ear). Format in
// docs/board.md.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varnholt::board {

struct StimulusSpec {
  enum class Kind { PinkNoise, SpeechNoise, Tone, Silence, Wav };
  Kind kind = Kind::Silence;
  double levelDbSpl = 0.0;   // noises and tone
  double frequencyHz = 0.0;  // tone
  std::string wavPath;       // as written in the file (UTF-8)
};

struct ProgramFile {
  StimulusSpec left;
  StimulusSpec right;
};

// Larger files are not program files.
inline constexpr std::size_t MaxProgramFileBytes = 64 * 1024;

// Nothing when the text is not a valid program file; `problem`, when given,
// then says why and on which line ("line 4: the tone's frequency ...").
std::optional<ProgramFile> ParseProgramFile(std::string_view text, std::string* problem = nullptr);
// Nothing when the file is missing, unreadable, too large or invalid, with
// the reason in `problem` when given.
std::optional<ProgramFile> ReadProgramFile(const std::filesystem::path& path, std::string* problem = nullptr);

}  // namespace varnholt::board
