// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/sim/program_file.h"

#include <charconv>
#include <cmath>
#include <map>
#include <vector>

#include "errors/operation_error.h"
#include "files/input_file.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::board {

namespace {

constexpr std::string_view Blanks = " \t\r";
constexpr double LowestLevelDbSpl = -100.0, HighestLevelDbSpl = 200.0;

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(Blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(Blanks) - first + 1);
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  while (!(s = Trim(s)).empty()) {
    const auto end = std::min(s.find_first_of(Blanks), s.size());
    words.push_back(s.substr(0, end));
    s.remove_prefix(end);
  }
  return words;
}

std::optional<double> Number(std::string_view word) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> Level(std::string_view word) {
  const auto level = Number(word);
  if (!level || *level < LowestLevelDbSpl || *level > HighestLevelDbSpl) return std::nullopt;
  return level;
}

std::optional<StimulusSpec> Stimulus(std::string_view value) {
  const auto words = Words(value);
  if (words.empty()) return std::nullopt;
  StimulusSpec spec;
  const std::string_view kind = words[0];
  if (kind == "wav") {
    spec.kind = StimulusSpec::Kind::Wav;
    spec.wavPath = std::string(Trim(Trim(value).substr(kind.size())));
    if (spec.wavPath.empty()) return std::nullopt;
    return spec;
  }
  if (kind == "silence" && words.size() == 1) return spec;
  if ((kind == "pink_noise" || kind == "speech_noise") && words.size() == 2) {
    const auto level = Level(words[1]);
    if (!level) return std::nullopt;
    spec.kind = kind == "pink_noise" ? StimulusSpec::Kind::PinkNoise : StimulusSpec::Kind::SpeechNoise;
    spec.levelDbSpl = *level;
    return spec;
  }
  if (kind == "tone" && words.size() == 3) {
    const auto frequency = Number(words[1]);
    const auto level = Level(words[2]);
    if (!frequency || *frequency <= 0.0 || *frequency >= SampleRate / 2.0 || !level) return std::nullopt;
    spec.kind = StimulusSpec::Kind::Tone;
    spec.frequencyHz = *frequency;
    spec.levelDbSpl = *level;
    return spec;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ProgramFile> ParseProgramFile(std::string_view text) {
  std::map<std::string, std::string, std::less<>> values;
  while (!text.empty()) {
    const auto end = std::min(text.find('\n'), text.size());
    const std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.empty() || line.front() == '#') continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string key(Trim(line.substr(0, equals)));
    if (!values.emplace(key, std::string(Trim(line.substr(equals + 1)))).second) return std::nullopt;
  }
  if (values.size() != 4 || values.count("sample_rate") + values.count("block_size") + values.count("left") +
                                    values.count("right") != 4) {
    return std::nullopt;
  }
  if (Number(values["sample_rate"]) != SampleRate || Number(values["block_size"]) != BlockSize) return std::nullopt;
  const auto left = Stimulus(values["left"]);
  const auto right = Stimulus(values["right"]);
  if (!left || !right) return std::nullopt;
  return ProgramFile{*left, *right};
}

std::optional<ProgramFile> ReadProgramFile(const std::filesystem::path& path) {
  std::string text;
  try {
    text = InputFile(path).Read(MaxProgramFileBytes + 1);
  } catch (const OperationError&) {
    return std::nullopt;
  }
  if (text.size() > MaxProgramFileBytes) return std::nullopt;
  return ParseProgramFile(text);
}

}  // namespace varnholt::board
