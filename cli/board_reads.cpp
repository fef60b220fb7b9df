// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/board_reads.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "errors/operation_error.h"
#include "dsp/reports.h"

namespace varnholt::cli {
namespace {

const std::vector<ReadColumn> GainColumns = {
    {Ear::Left, "high_db", 1}, {Ear::Right, "high_db", 2}, {Ear::Left, "low_db", 3}, {Ear::Right, "low_db", 4}};

std::string_view EarName(Ear ear) { return ear == Ear::Left ? "left" : "right"; }

// Frequency of bin i: i times the rate over the block (two bins a sample pair),
// as the reports' axis.
double Frequency(const ReportInputs& inputs, std::int64_t entry) {
  return static_cast<double>(entry) * (inputs.samplingRate / (2.0 * BinCount));
}

std::string Shortest(double value) {
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::string(digits, end);
}

// The rows of a read's numbers: entry i (from 1) of each column's block.
class ReplyTable {
 public:
  ReplyTable(const BoardRead& read, const Reply& reply, const ReportInputs& inputs)
      : read_(read), reply_(reply), inputs_(inputs), n_(std::max<std::int64_t>(0, BlockLength(reply.count, ReplyBlocks(read.code)))) {}

  std::int64_t Entries() const { return n_; }

  // The level the report prints for entry i of the column, or nothing where it
  // prints "Error" or "+Inf". A NaN word fails as in the report.
  std::optional<double> Level(const ReadColumn& column, std::int64_t entry) const {
    const float value = WordAt((column.block - 1) * n_ + entry);
    if (std::isnan(value)) throw OperationError("Invalid floating point operation");
    if (!(value > 0.0f) || std::isinf(value)) return std::nullopt;
    double level = 20.0 * std::log(static_cast<double>(value)) / std::log(10.0);
    if (read_.calibrated) level -= inputs_.kneeCalibration;
    return RoundedDb(level);
  }

 private:
  // The value at a position from 1; positions outside the buffer read as 0.
  float WordAt(std::int64_t position) const {
    if (position < 1 || position > static_cast<std::int64_t>(reply_.words.size())) return 0.0f;
    return std::bit_cast<float>(reply_.words[static_cast<std::size_t>(position - 1)]);
  }

  const BoardRead& read_;
  const Reply& reply_;
  const ReportInputs& inputs_;
  std::int64_t n_;
};

std::int32_t SignedWord(const Reply& reply, int index) { return static_cast<std::int32_t>(reply.words[index]); }

std::string Report(const BoardRead& read, const Reply& reply, const ReportInputs& inputs) {
  switch (read.code) {
    case CmdReadTxInUse: return TxInUseReport(reply, inputs.samplingRate);
    case CmdReadKnees: return KneeReport(reply);
    case CmdReadInputMagnitudes: return InputMagnitudeReport(reply, inputs.samplingRate, inputs.kneeCalibration);
    case CmdReadAttackRelease: return AttackReleaseReport(reply);
    default: return GainReport(reply);
  }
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
  std::string text = Report(read, reply, inputs);
  std::replace(text.begin(), text.end(), '\r', '\n');
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

std::string ReadCsv(const BoardRead& read, const Reply& reply, const ReportInputs& inputs) {
  if (read.code == CmdReadAttackRelease) {
    std::string csv = "attack,release\n";
    csv += std::to_string(SignedWord(reply, AttackReplyWord));
    csv += ',';
    csv += std::to_string(SignedWord(reply, ReleaseReplyWord));
    csv += '\n';
    return csv;
  }
  const ReplyTable table(read, reply, inputs);
  std::string csv(read.entry);
  if (read.frequencies) csv += ",frequency_hz";
  for (const ReadColumn& column : read.columns) {
    csv += ',';
    csv += EarName(column.ear);
    csv += '_';
    csv += column.key;
  }
  csv += '\n';
  for (std::int64_t i = 1; i <= table.Entries(); ++i) {
    csv += std::to_string(i);
    if (read.frequencies) {
      csv += ',';
      csv += Shortest(Frequency(inputs, i));
    }
    for (const ReadColumn& column : read.columns) {
      const auto level = table.Level(column, i);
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
    json["attack"] = SignedWord(reply, AttackReplyWord);
    json["release"] = SignedWord(reply, ReleaseReplyWord);
    return json.dump() + "\n";
  }
  const ReplyTable table(read, reply, inputs);
  if (read.frequencies) {
    json["frequency_hz"] = nlohmann::ordered_json::array();
    for (std::int64_t i = 1; i <= table.Entries(); ++i) json["frequency_hz"].push_back(Frequency(inputs, i));
  }
  for (const ReadColumn& column : read.columns) {
    auto& levels = json[std::string(EarName(column.ear))][std::string(column.key)];
    levels = nlohmann::ordered_json::array();
    for (std::int64_t i = 1; i <= table.Entries(); ++i) {
      const auto level = table.Level(column, i);
      levels.push_back(level ? nlohmann::ordered_json(*level) : nlohmann::ordered_json());
    }
  }
  return json.dump() + "\n";
}

}  // namespace varnholt::cli
