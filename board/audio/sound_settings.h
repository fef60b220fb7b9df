// SPDX-License-Identifier: GPL-3.0-or-later
// Where the board's sound comes from and goes to, as `varnholt board start`
// and `varnholt board sound` take it: --input program|FILE.wav|jack,
// --output none|FILE.wav|jack, --connect.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace varnholt::board::audio {

enum class SoundInput { Program, File, Jack };
enum class SoundOutput { None, File, Jack };

struct SoundSettings {
  SoundInput input = SoundInput::Program;
  SoundOutput output = SoundOutput::None;
  std::filesystem::path inputFile, outputFile;  // when a file
  bool connect = false;  // JACK ports to the system's capture and playback ports

  bool UsesJack() const { return input == SoundInput::Jack || output == SoundOutput::Jack; }
  bool UsesFile() const { return input == SoundInput::File || output == SoundOutput::File; }
  bool operator==(const SoundSettings&) const = default;
};

// "program" and "jack", "none" and "jack" are the words; anything else is a
// file (write ./jack for a file of that name). Relative file paths are taken
// from `folder`. Throws std::invalid_argument for an empty text.
SoundSettings ParseSoundSettings(std::string_view input, std::string_view output, bool connect,
                                 const std::filesystem::path& folder);
// The words or paths back, as a status shows them.
std::string InputText(const SoundSettings& settings);
std::string OutputText(const SoundSettings& settings);

}  // namespace varnholt::board::audio
