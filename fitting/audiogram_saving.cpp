// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/audiogram_saving.h"

#include <charconv>
#include <set>

#include "errors/operation_error.h"
#include "files/replacement_file.h"
#include "fitting/audiogram_edit.h"

namespace varnholt::fitting {
namespace {

std::string NumberText(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, error == std::errc() ? end : text);
}

std::string CellOf(const EarThresholds& ear, double frequencyHz) {
  const std::optional<double> threshold = ThresholdAt(ear, frequencyHz);
  return threshold ? NumberText(*threshold) : std::string();
}

}  // namespace

std::string FormatAudiogramCsv(const Audiogram& audiogram) {
  std::set<double> frequencies;
  for (const EarThresholds* ear : {&audiogram.left, &audiogram.right}) {
    for (const ThresholdPoint& point : *ear) frequencies.insert(point.frequencyHz);
  }
  std::string text = "frequency,left,right\n";
  for (double hz : frequencies) {
    text += NumberText(hz) + "," + CellOf(audiogram.left, hz) + "," + CellOf(audiogram.right, hz) + "\n";
  }
  return text;
}

void SaveAudiogramFile(const std::filesystem::path& path, const Audiogram& audiogram) {
  for (Ear ear : BothEars) {
    if (audiogram.Of(ear).empty()) {
      throw AudiogramError(path.string() + ": no threshold for the " + (ear == Ear::Left ? "left" : "right") +
                           " ear; an audiogram needs both");
    }
  }
  try {
    ReplaceFileContents(path, FormatAudiogramCsv(audiogram));
  } catch (const OperationError& error) {
    throw OperationError(path.string() + ": " + error.what());
  }
}

}  // namespace varnholt::fitting
