// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/sim/program_file.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <map>
#include <vector>

#include "errors/operation_error.h"
#include "files/input_file.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::board {

namespace {

// Turns the text of a program file into stimulus settings for both ears, or into a message about
// the first problem found. Reading limits the size; parsing then splits the text into lines,
// checks that the keys are known, unique and complete, and only after that examines the values.
// Values are kept with their line numbers so that later messages can point to them. The sample
// rate and block size offer no choice: they must equal the built-in constants.
constexpr std::string_view Blanks = " \t\r";
constexpr double LowestLevelDbSpl = -100.0, HighestLevelDbSpl = 200.0;

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(Blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(Blanks) - first + 1);
}

// The words are views into the text passed in, so they must not outlive it.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  while (!(s = Trim(s)).empty()) {
    // For the last word no blank is found, and the minimum turns that "not found" value into the
    // remaining length.
    const auto end = std::min(s.find_first_of(Blanks), s.size());
    words.push_back(s.substr(0, end));
    s.remove_prefix(end);
  }
  return words;
}

std::optional<double> Number(std::string_view word) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The conversion stops at the first character it cannot use, so "65dB" would pass as 65 without
  // the end check. It also accepts "inf" and "nan", which the finite check turns away.
  if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> Level(std::string_view word) {
  const auto level = Number(word);
  if (!level || *level < LowestLevelDbSpl || *level > HighestLevelDbSpl) return std::nullopt;
  return level;
}

std::string Shown(double value) {
  std::string text = std::to_string(value);
  // Six decimals are always written, so 200 goes from "200.000000" to "200." and then "200". The
  // point stops the trimming before it reaches zeros of the whole number.
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

// The stimulus a value names; nothing, with `why`, when it names none.
std::optional<StimulusSpec> Stimulus(std::string_view value, std::string& why) {
  const auto words = Words(value);
  if (words.empty()) {
    why = "no stimulus given";
    return std::nullopt;
  }
  StimulusSpec spec;
  const std::string_view kind = words[0];
  const auto level = [&](std::string_view word) {
    const auto found = Level(word);
    if (!found) why = "the level must be a number from " + Shown(LowestLevelDbSpl) + " to " + Shown(HighestLevelDbSpl) + " dB SPL, not '" + std::string(word) + "'";
    return found;
  };
  if (kind == "wav") {
    spec.kind = StimulusSpec::Kind::Wav;
    // The path is cut from the whole value, not taken from the words, so blanks inside a file name
    // survive: "wav my file.wav" gives "my file.wav".
    spec.wavPath = std::string(Trim(Trim(value).substr(kind.size())));
    if (spec.wavPath.empty()) {
      why = "wav needs a file";
      return std::nullopt;
    }
    return spec;
  }
  // The settings go back as constructed, so this form depends on the defaults of the struct.
  if (kind == "silence" && words.size() == 1) return spec;
  if ((kind == "pink_noise" || kind == "speech_noise") && words.size() == 2) {
    const auto found = level(words[1]);
    if (!found) return std::nullopt;
    spec.kind = kind == "pink_noise" ? StimulusSpec::Kind::PinkNoise : StimulusSpec::Kind::SpeechNoise;
    spec.levelDbSpl = *found;
    return spec;
  }
  if (kind == "tone" && words.size() == 3) {
    const auto frequency = Number(words[1]);
    // Both ends are excluded: at 24 kHz, 12000 Hz is refused.
    if (!frequency || *frequency <= 0.0 || *frequency >= SampleRate / 2.0) {
      why = "the tone's frequency must be above 0 and below " + Shown(SampleRate / 2.0) + " Hz, not '" +
            std::string(words[1]) + "'";
      return std::nullopt;
    }
    const auto found = level(words[2]);
    if (!found) return std::nullopt;
    spec.kind = StimulusSpec::Kind::Tone;
    spec.frequencyHz = *frequency;
    spec.levelDbSpl = *found;
    return spec;
  }
  why = "'" + std::string(Trim(value)) +
        "' is not a stimulus (silence, pink_noise LEVEL, speech_noise LEVEL, tone HZ LEVEL or wav FILE)";
  return std::nullopt;
}

std::optional<ProgramFile> Refused(std::string* problem, std::string why) {
  if (problem != nullptr) *problem = std::move(why);
  return std::nullopt;
}

}  // namespace

std::optional<ProgramFile> ParseProgramFile(std::string_view text, std::string* problem) {
  struct Value {
    std::string text;
    int line = 0;
  };
  std::map<std::string, Value, std::less<>> values;
  constexpr std::string_view Keys[] = {"sample_rate", "block_size", "left", "right"};
  for (int number = 1; !text.empty(); ++number) {
    const auto end = std::min(text.find('\n'), text.size());
    const std::string_view line = Trim(text.substr(0, end));
    // The last line may lack a newline; the minimum keeps the cut within the text.
    text.remove_prefix(std::min(end + 1, text.size()));
    // Skipped lines still advance the number. A '#' counts only at the start of a line, so "tone
    // 1000 65 # x" has five words and is refused as a stimulus.
    if (line.empty() || line.front() == '#') continue;
    const auto at = "line " + std::to_string(number) + ": ";
    // The first '=' splits the line, and later ones stay in the value, as a file name may need.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return Refused(problem, at + "not a KEY = VALUE line");
    const std::string key(Trim(line.substr(0, equals)));
    if (std::find(std::begin(Keys), std::end(Keys), key) == std::end(Keys)) {
      return Refused(problem, at + "unknown key '" + key + "'");
    }
    // Inserting fails on an existing key and keeps the first value, which is how a repeat is
    // noticed.
    if (!values.emplace(key, Value{std::string(Trim(line.substr(equals + 1))), number}).second) {
      return Refused(problem, at + key + " given twice");
    }
  }
  for (const auto key : Keys) {
    if (values.count(key) == 0) return Refused(problem, std::string(key) + " is missing");
  }
  // Looks the key up without a check, which is valid only after the loop above has found every key
  // present.
  const auto at = [&](std::string_view key) { return "line " + std::to_string(values.find(key)->second.line) + ": "; };
  // The comparison is by number, so "24000.0" passes too; text that is no number gives an empty
  // optional, which equals no rate.
  if (Number(values["sample_rate"].text) != SampleRate) {
    return Refused(problem, at("sample_rate") + "sample_rate must be " + std::to_string(SampleRate));
  }
  if (Number(values["block_size"].text) != BlockSize) {
    return Refused(problem, at("block_size") + "block_size must be " + std::to_string(BlockSize));
  }
  ProgramFile program;
  for (const auto& [key, spec] : {std::pair{"left", &program.left}, std::pair{"right", &program.right}}) {
    std::string why;
    auto stimulus = Stimulus(values[key].text, why);
    if (!stimulus) return Refused(problem, at(key) + why);
    *spec = std::move(*stimulus);
  }
  return program;
}

std::optional<ProgramFile> ReadProgramFile(const std::filesystem::path& path, std::string* problem) {
  std::string text;
  try {
    // One byte beyond the limit is requested, so an oversized file shows itself without being read
    // whole.
    text = InputFile(path).Read(MaxProgramFileBytes + 1);
  } catch (const OperationError& failure) {
    return Refused(problem, failure.what());
  }
  if (text.size() > MaxProgramFileBytes) {
    return Refused(problem, "larger than " + std::to_string(MaxProgramFileBytes / 1024) + " KiB");
  }
  return ParseProgramFile(text, problem);
}

}  // namespace varnholt::board
