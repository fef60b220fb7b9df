// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/audiogram_saving.h"

#include <charconv>
#include <set>
#include <vector>

#include "errors/operation_error.h"
#include "files/replacement_file.h"

namespace varnholt::fitting {
namespace {

std::string NumberText(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, error == std::errc() ? end : text);
}

std::string CellOf(const EarThresholds& ear, double frequencyHz) {
  for (const ThresholdPoint& point : ear) {
    if (point.frequencyHz != frequencyHz) continue;
    if (!point.noResponse) return NumberText(point.thresholdDbHl);
    std::string cell(NoResponseText);
    if (point.thresholdDbHl != HighestThresholdDbHl) cell.append(" ").append(NumberText(point.thresholdDbHl));
    return cell;
  }
  return {};
}

struct Column {
  Ear ear;
  HearingMeasure measure;
};

// Both ears' air columns always (the file an older reader takes); bone and
// UCL columns where either ear has such a value.
std::vector<Column> ColumnsOf(const Audiogram& audiogram) {
  std::vector<Column> columns;
  for (HearingMeasure measure : AllMeasures) {
    const bool any = !audiogram.Of(Ear::Left, measure).empty() || !audiogram.Of(Ear::Right, measure).empty();
    if (measure != HearingMeasure::Air && !any) continue;
    columns.push_back({Ear::Left, measure});
    columns.push_back({Ear::Right, measure});
  }
  return columns;
}

}  // namespace

std::string FormatAudiogramCsv(const Audiogram& audiogram) {
  const std::vector<Column> columns = ColumnsOf(audiogram);
  std::set<double> frequencies;
  for (const Column& column : columns) {
    for (const ThresholdPoint& point : audiogram.Of(column.ear, column.measure)) frequencies.insert(point.frequencyHz);
  }
  std::string text = "frequency";
  for (const Column& column : columns) text.append(",").append(ColumnName(column.ear, column.measure));
  text += "\n";
  for (double hz : frequencies) {
    text += NumberText(hz);
    for (const Column& column : columns) text.append(",").append(CellOf(audiogram.Of(column.ear, column.measure), hz));
    text += "\n";
  }
  return text;
}

void SaveAudiogramFile(const std::filesystem::path& path, const Audiogram& audiogram) {
  if (!audiogram.Aided(Ear::Left) && !audiogram.Aided(Ear::Right)) {
    throw AudiogramError(path.string() + ": no threshold for either ear; an audiogram needs one at least");
  }
  try {
    ReplaceFileContents(path, FormatAudiogramCsv(audiogram));
  } catch (const OperationError& error) {
    throw OperationError(path.string() + ": " + error.what());
  }
}

}  // namespace varnholt::fitting
