// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/audiogram.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "errors/operation_error.h"
#include "files/input_file.h"

namespace varnholt::fitting {
namespace {

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t end = text.find(separator);
    parts.push_back(Trimmed(text.substr(0, end)));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

// Built piecewise: "\"" + text draws a false -Wrestrict alarm from GCC 12.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text);
  quoted.push_back('"');
  return quoted;
}

std::string FrequencyText(double hz) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, hz);
  return std::string(text, error == std::errc() ? end : text);
}

// Where a message points: "source:line" or just the source.
struct Place {
  const std::string& source;
  int line = 0;

  [[noreturn]] void Fail(const std::string& reason) const {
    throw AudiogramError(line > 0 ? source + ":" + std::to_string(line) + ": " + reason : source + ": " + reason);
  }
};

double NumberIn(std::string_view text, double low, double high, const char* what, const char* unit,
                const Place& place) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    place.Fail(std::string(what) + " " + Quoted(text) + " is not a number");
  }
  if (value < low || value > high) {
    place.Fail(std::string(what) + " " + std::string(text) + " is outside " + std::to_string(int(low)) + " to " +
               std::to_string(int(high)) + " " + unit);
  }
  return value;
}

double FrequencyIn(std::string_view text, const Place& place) {
  return NumberIn(text, LowestAudiogramHz, HighestAudiogramHz, "frequency", "Hz", place);
}

double ThresholdIn(std::string_view text, const Place& place) {
  return NumberIn(text, LowestThresholdDbHl, HighestThresholdDbHl, "threshold", "dB HL", place);
}

// Adds a point; a frequency given twice for one ear is an error.
void Add(EarThresholds& ear, ThresholdPoint point, const std::string& earName, const Place& place) {
  const auto at = std::lower_bound(ear.begin(), ear.end(), point.frequencyHz,
                                   [](const ThresholdPoint& p, double hz) { return p.frequencyHz < hz; });
  if (at != ear.end() && at->frequencyHz == point.frequencyHz) {
    place.Fail(FrequencyText(point.frequencyHz) + " Hz is given twice for the " + earName + " ear");
  }
  ear.insert(at, point);
}

bool IsHeader(std::string_view line) {
  const std::vector<std::string_view> cells = Split(line, ',');
  constexpr const char* names[] = {"frequency", "left", "right"};
  if (cells.size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    if (!std::equal(cells[i].begin(), cells[i].end(), names[i], names[i] + std::char_traits<char>::length(names[i]),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; })) {
      return false;
    }
  }
  return true;
}

}  // namespace

Audiogram ParseAudiogramCsv(std::string_view text, const std::string& source) {
  // Spreadsheets saving "CSV UTF-8" put a byte-order mark in front.
  constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, byteOrderMark.size()) == byteOrderMark) text.remove_prefix(byteOrderMark.size());
  Audiogram audiogram;
  bool headerSeen = false;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    const Place place{source, lineNumber};
    line = Trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    if (!headerSeen) {
      if (!IsHeader(line)) place.Fail("expected the header \"frequency,left,right\", found " + Quoted(line));
      headerSeen = true;
      continue;
    }
    const std::vector<std::string_view> cells = Split(line, ',');
    if (cells.size() != 3) {
      place.Fail("expected 3 cells (frequency,left,right), found " + std::to_string(cells.size()));
    }
    const double hz = FrequencyIn(cells[0], place);
    if (cells[1].empty() && cells[2].empty()) place.Fail("no threshold for either ear");
    if (!cells[1].empty()) Add(audiogram.left, {hz, ThresholdIn(cells[1], place)}, "left", place);
    if (!cells[2].empty()) Add(audiogram.right, {hz, ThresholdIn(cells[2], place)}, "right", place);
  }
  const Place whole{source, 0};
  if (!headerSeen) whole.Fail("empty: expected the header \"frequency,left,right\"");
  if (audiogram.left.empty()) whole.Fail("no threshold for the left ear");
  if (audiogram.right.empty()) whole.Fail("no threshold for the right ear");
  return audiogram;
}

Audiogram ReadAudiogramFile(const std::filesystem::path& path) {
  std::string text;
  try {
    InputFile file(path);
    text = file.Read(MaxAudiogramBytes + 1);
  } catch (const OperationError& error) {
    throw OperationError(path.string() + ": " + error.what());
  }
  if (text.size() > MaxAudiogramBytes) {
    throw AudiogramError(path.string() + ": larger than " + std::to_string(MaxAudiogramBytes / 1024) +
                         " KiB, not an audiogram");
  }
  return ParseAudiogramCsv(text, path.string());
}

EarThresholds ParseEarThresholds(std::string_view list, const std::string& source) {
  EarThresholds ear;
  const Place place{source, 0};
  if (Trimmed(list).empty()) place.Fail("no thresholds given");
  for (std::string_view item : Split(list, ',')) {
    const std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) place.Fail(Quoted(item) + " is not FREQUENCY:DB");
    const double hz = FrequencyIn(Trimmed(item.substr(0, colon)), place);
    Add(ear, {hz, ThresholdIn(Trimmed(item.substr(colon + 1)), place)}, "same", place);
  }
  return ear;
}

}  // namespace varnholt::fitting
