// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/audiogram.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "errors/operation_error.h"
#include "files/input_file.h"
#include "text/control_escapes.h"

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

// Control characters (a NUL too) escaped, so the message stays one whole line.
// Built piecewise: "\"" + text draws a false -Wrestrict alarm from GCC 12.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(EscapeControls(text));
  quoted.push_back('"');
  return quoted;
}

bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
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
    place.Fail(std::string(what) + " " + EscapeControls(text) + " is outside " + std::to_string(int(low)) + " to " +
               std::to_string(int(high)) + " " + unit);
  }
  return value;
}

double FrequencyIn(std::string_view text, const Place& place) {
  return NumberIn(text, LowestAudiogramHz, HighestAudiogramHz, "frequency", "Hz", place);
}

double LevelIn(std::string_view text, const char* what, const Place& place) {
  return NumberIn(text, LowestThresholdDbHl, HighestThresholdDbHl, what, "dB HL", place);
}

// A threshold, or "NR" with the level it was not heard up to (the top when none is named).
ThresholdPoint ThresholdIn(double hz, std::string_view text, const char* what, const Place& place) {
  if (text.size() >= NoResponseText.size() && SameLetters(text.substr(0, NoResponseText.size()), NoResponseText)) {
    const std::string_view level = Trimmed(text.substr(NoResponseText.size()));
    return {hz, level.empty() ? HighestThresholdDbHl : LevelIn(level, what, place), true};
  }
  return {hz, LevelIn(text, what, place)};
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

// What a header's column holds: the frequency, or an ear's measure.
struct Column {
  bool frequency = false;
  Ear ear = Ear::Left;
  HearingMeasure measure = HearingMeasure::Air;
};

constexpr std::string_view HeaderHint = "frequency,left,right (and left_bc, right_bc, left_ucl, right_ucl)";

std::vector<Column> HeaderColumns(std::string_view line, const Place& place) {
  std::vector<Column> columns;
  bool frequency = false, air = false;
  for (std::string_view cell : Split(line, ',')) {
    std::optional<Column> column;
    if (SameLetters(cell, "frequency")) column = Column{.frequency = true};
    for (Ear ear : BothEars) {
      for (HearingMeasure measure : AllMeasures) {
        if (SameLetters(cell, ColumnName(ear, measure))) column = Column{false, ear, measure};
      }
    }
    if (!column) place.Fail("unknown column " + Quoted(cell) + "; the columns are " + std::string(HeaderHint));
    for (const Column& before : columns) {
      if (before.frequency == column->frequency &&
          (column->frequency || (before.ear == column->ear && before.measure == column->measure))) {
        place.Fail("column " + Quoted(cell) + " is given twice");
      }
    }
    frequency = frequency || column->frequency;
    air = air || (!column->frequency && column->measure == HearingMeasure::Air);
    columns.push_back(*column);
  }
  if (!frequency || !air) {
    place.Fail("expected the header " + std::string(HeaderHint) + ", found " + Quoted(line));
  }
  return columns;
}

const char* WhatIs(HearingMeasure measure) {
  switch (measure) {
    case HearingMeasure::Air:
      return "threshold";
    case HearingMeasure::Bone:
      return "bone-conduction threshold";
    case HearingMeasure::Ucl:
      return "UCL";
  }
  return "";
}

void ReadRow(std::string_view line, const std::vector<Column>& columns, Audiogram& audiogram, const Place& place) {
  const std::vector<std::string_view> cells = Split(line, ',');
  if (cells.size() != columns.size()) {
    place.Fail("expected " + std::to_string(columns.size()) + " cells as in the header, found " +
               std::to_string(cells.size()));
  }
  double hz = 0.0;
  bool any = false;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (columns[i].frequency) hz = FrequencyIn(cells[i], place);
    any = any || (!columns[i].frequency && !cells[i].empty());
  }
  if (!any) place.Fail("no value for either ear");
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Column& column = columns[i];
    if (column.frequency || cells[i].empty()) continue;
    const char* what = WhatIs(column.measure);
    const ThresholdPoint point = column.measure == HearingMeasure::Ucl ? ThresholdPoint{hz, LevelIn(cells[i], what, place)}
                                                                : ThresholdIn(hz, cells[i], what, place);
    Add(audiogram.Of(column.ear, column.measure), point, ColumnName(column.ear, HearingMeasure::Air), place);
  }
  // A UCL at or below the ear's threshold leaves no range to fit.
  for (Ear ear : BothEars) {
    const EarThresholds& air = audiogram.Of(ear);
    const EarThresholds& ucl = audiogram.Of(ear, HearingMeasure::Ucl);
    const auto at = [hz](const EarThresholds& points) {
      return std::find_if(points.begin(), points.end(), [hz](const ThresholdPoint& p) { return p.frequencyHz == hz; });
    };
    if (at(air) != air.end() && at(ucl) != ucl.end() && at(ucl)->thresholdDbHl <= at(air)->thresholdDbHl) {
      place.Fail("the " + ColumnName(ear, HearingMeasure::Air) + " UCL " + FrequencyText(at(ucl)->thresholdDbHl) +
                 " dB HL is not above the threshold " + FrequencyText(at(air)->thresholdDbHl) + " dB HL");
    }
  }
}

}  // namespace

const EarThresholds& Audiogram::Of(Ear ear, HearingMeasure measure) const {
  switch (measure) {
    case HearingMeasure::Air:
      return Of(ear);
    case HearingMeasure::Bone:
      return ear == Ear::Left ? leftBone : rightBone;
    case HearingMeasure::Ucl:
      break;
  }
  return ear == Ear::Left ? leftUcl : rightUcl;
}

EarThresholds& Audiogram::Of(Ear ear, HearingMeasure measure) {
  return const_cast<EarThresholds&>(std::as_const(*this).Of(ear, measure));
}

std::string ColumnName(Ear ear, HearingMeasure measure) {
  const std::string side = ear == Ear::Left ? "left" : "right";
  switch (measure) {
    case HearingMeasure::Air:
      return side;
    case HearingMeasure::Bone:
      return side + "_bc";
    case HearingMeasure::Ucl:
      break;
  }
  return side + "_ucl";
}

Audiogram ParseAudiogramCsv(std::string_view text, const std::string& source) {
  // Spreadsheets saving "CSV UTF-8" put a byte-order mark in front.
  constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, byteOrderMark.size()) == byteOrderMark) text.remove_prefix(byteOrderMark.size());
  Audiogram audiogram;
  std::vector<Column> columns;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    const Place place{source, lineNumber};
    line = Trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    if (columns.empty()) {
      columns = HeaderColumns(line, place);
      continue;
    }
    ReadRow(line, columns, audiogram, place);
  }
  const Place whole{source, 0};
  if (columns.empty()) whole.Fail("empty: expected the header " + std::string(HeaderHint));
  if (!audiogram.Aided(Ear::Left) && !audiogram.Aided(Ear::Right)) whole.Fail("no threshold for either ear");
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
    Add(ear, ThresholdIn(hz, Trimmed(item.substr(colon + 1)), "threshold", place), "same", place);
  }
  return ear;
}

}  // namespace varnholt::fitting
