// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/audio/sound_settings.h"

#include <stdexcept>

#include "board/wire/messages.h"

namespace varnholt::board::audio {

SoundSettings ParseSoundSettings(std::string_view input, std::string_view output, bool connect,
                                 const std::filesystem::path& folder) {
  if (input.empty()) throw std::invalid_argument("--input needs program, jack or a WAV file");
  if (output.empty()) throw std::invalid_argument("--output needs none, jack or a WAV file");
  SoundSettings settings;
  settings.connect = connect;
  if (input == wire::JackWord) {
    settings.input = SoundInput::Jack;
  } else if (wire::InputIsFile(input)) {
    settings.input = SoundInput::File;
    settings.inputFile = folder / std::filesystem::path(input);
  }
  if (output == wire::JackWord) {
    settings.output = SoundOutput::Jack;
  } else if (wire::OutputIsFile(output)) {
    settings.output = SoundOutput::File;
    settings.outputFile = folder / std::filesystem::path(output);
  }
  return settings;
}

std::string InputText(const SoundSettings& settings) {
  switch (settings.input) {
    case SoundInput::Program: return wire::ProgramWord;
    case SoundInput::Jack: return wire::JackWord;
    case SoundInput::File: break;
  }
  return settings.inputFile.string();
}

std::string OutputText(const SoundSettings& settings) {
  switch (settings.output) {
    case SoundOutput::None: return wire::NoneWord;
    case SoundOutput::Jack: return wire::JackWord;
    case SoundOutput::File: break;
  }
  return settings.outputFile.string();
}

}  // namespace varnholt::board::audio
