// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/audio/sound_settings.h"

#include <stdexcept>

namespace varnholt::board::audio {

SoundSettings ParseSoundSettings(std::string_view input, std::string_view output, bool connect,
                                 const std::filesystem::path& folder) {
  if (input.empty()) throw std::invalid_argument("--input needs program, jack or a WAV file");
  if (output.empty()) throw std::invalid_argument("--output needs none, jack or a WAV file");
  SoundSettings settings;
  settings.connect = connect;
  if (input == "jack") {
    settings.input = SoundInput::Jack;
  } else if (input != "program") {
    settings.input = SoundInput::File;
    settings.inputFile = folder / std::filesystem::path(input);
  }
  if (output == "jack") {
    settings.output = SoundOutput::Jack;
  } else if (output != "none") {
    settings.output = SoundOutput::File;
    settings.outputFile = folder / std::filesystem::path(output);
  }
  return settings;
}

std::string InputText(const SoundSettings& settings) {
  switch (settings.input) {
    case SoundInput::Program: return "program";
    case SoundInput::Jack: return "jack";
    case SoundInput::File: break;
  }
  return settings.inputFile.string();
}

std::string OutputText(const SoundSettings& settings) {
  switch (settings.output) {
    case SoundOutput::None: return "none";
    case SoundOutput::Jack: return "jack";
    case SoundOutput::File: break;
  }
  return settings.outputFile.string();
}

}  // namespace varnholt::board::audio
