// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/board_reads.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "dsp/reports.h"

namespace varnholt::cli {
namespace {

const std::vector<ReadColumn> GainColumns = {
    {Ear::Left, "high_db", 1}, {Ear::Right, "high_db", 2}, {Ear::Left, "low_db", 3}, {Ear::Right, "low_db", 4}};

std::string Shortest(double value) {
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::string(digits, end);
}

// The level of entry i of a column as the numbers give it: the report's level,
// less the calibration where the read takes it off, rounded; nothing where the
// report shows "Error" or "+Inf". A NaN word fails as in the report.
std::optional<double> Level(const BoardRead& read, const ReportNumbers& numbers, const ReadColumn& column,
                            std::int64_t entry, const ReportInputs& inputs) {
  const auto level = numbers.LevelDb(column.block, entry);
  if (!level || !std::isfinite(*level)) return std::nullopt;
  return RoundedDb(read.calibrated ? KneeCalibratedDb(*level, inputs.kneeCalibration) : *level);
}

}  // namespace

double RoundedDb(double level) { return std::round(level * 100.0) / 100.0; }

const std::vector<BoardRead>& BoardReads() {
  static const std::vector<BoardRead> reads = {
      {"gains", CmdReadGains, "band", false, false, GainColumns},
      {"tx-function", CmdReadTxFunction, "bin", true, false, GainColumns},
      {"tx-in-use", CmdReadTxInUse, "bin", true, false, {{Ear::Left, "gain_db", 1}, {Ear::Right, "gain_db", 2}}},
      {"knees", CmdReadKnees, "band", false, false, {{Ear::Left, "knee_db", 1}, {Ear::Right, "knee_db", 2}}},
      {"inputs", CmdReadInputMagnitudes, "bin", true, true, {{Ear::Left, "input_db", 1}, {Ear::Right, "input_db", 2}}},
      {"attack-release", CmdReadAttackRelease, "", false, false, {}},
  };
  return reads;
}

std::string BoardReadNames() {
  std::string names;
  for (const BoardRead& read : BoardReads()) {
    if (!names.empty()) names += ", ";
    names += read.name;
  }
  return names;
}

const BoardRead* FindBoardRead(std::string_view name) {
  const auto& reads = BoardReads();
  const auto found = std::find_if(reads.begin(), reads.end(), [name](const BoardRead& read) { return read.name == name; });
  return found == reads.end() ? nullptr : &*found;
}

std::string ReadText(const BoardRead& read, const Reply& reply, const ReportInputs& inputs) {
  std::string text = ReportText(read.code, reply, inputs);
  std::replace(text.begin(), text.end(), '\r', '\n');
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

std::string ReadCsv(const BoardRead& read, const Reply& reply, const ReportInputs& inputs) {
  if (read.code == CmdReadAttackRelease) {
    std::string csv = "attack,release\n";
    csv += std::to_string(AttackBlocks(reply));
    csv += ',';
    csv += std::to_string(ReleaseBlocks(reply));
    csv += '\n';
    return csv;
  }
  const ReportNumbers numbers(read.code, reply);
  std::string csv(read.entry);
  if (read.frequencies) csv += ",frequency_hz";
  for (const ReadColumn& column : read.columns) {
    csv += ',';
    csv += EarName(column.ear);
    csv += '_';
    csv += column.key;
  }
  csv += '\n';
  for (std::int64_t i = 1; i <= numbers.Entries(); ++i) {
    csv += std::to_string(i);
    if (read.frequencies) {
      csv += ',';
      csv += Shortest(BinFrequency(i, inputs.samplingRate));
    }
    for (const ReadColumn& column : read.columns) {
      const auto level = Level(read, numbers, column, i, inputs);
      csv += ',';
      if (level) csv += Shortest(*level);
    }
    csv += '\n';
  }
  return csv;
}

std::string ReadJson(const BoardRead& read, const Reply& reply, const ReportInputs& inputs) {
  nlohmann::ordered_json json;
  if (read.code == CmdReadAttackRelease) {
    json["attack"] = AttackBlocks(reply);
    json["release"] = ReleaseBlocks(reply);
    return json.dump() + "\n";
  }
  const ReportNumbers numbers(read.code, reply);
  if (read.frequencies) {
    json["frequency_hz"] = nlohmann::ordered_json::array();
    for (std::int64_t i = 1; i <= numbers.Entries(); ++i) json["frequency_hz"].push_back(BinFrequency(i, inputs.samplingRate));
  }
  for (const ReadColumn& column : read.columns) {
    auto& levels = json[EarName(column.ear)][std::string(column.key)];
    levels = nlohmann::ordered_json::array();
    for (std::int64_t i = 1; i <= numbers.Entries(); ++i) {
      const auto level = Level(read, numbers, column, i, inputs);
      levels.push_back(level ? nlohmann::ordered_json(*level) : nlohmann::ordered_json());
    }
  }
  return json.dump() + "\n";
}

}  // namespace varnholt::cli
