// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/reports.h"

#include "dsp/report_pieces.h"
#include "tables/fixed_text.h"

namespace varnholt {
namespace {

constexpr char LineEnd = '\r';
const std::string PieceGap(9, ' ');
// Usual line lengths, for reserving the report text.
constexpr std::size_t GainLineLength = 64;
constexpr std::size_t FrequencyGainLineLength = 80;
constexpr std::size_t MagnitudeLineLength = 128;

// The lines of the block pair (firstBlock, firstBlock + 1), every entry.
// appendPiece(out, i, value) appends the piece of entry i.
template <typename AppendPiece>
void AppendBlockPair(std::string& report, const ReportNumbers& numbers, int firstBlock, AppendPiece&& appendPiece) {
  for (std::int64_t i = 1; i <= numbers.Entries(); ++i) {
    appendPiece(report, i, numbers.Value(firstBlock, i));
    report += PieceGap;
    appendPiece(report, i, numbers.Value(firstBlock + 1, i));
    report += LineEnd;
  }
}

// Room for `lines` lines of about `lineLength` characters; only as much as a
// reply that fits the buffer can need, so a huge count reserves nothing extra.
void ReserveLines(std::string& report, std::int64_t lines, std::size_t lineLength) {
  if (lines > 0 && lines <= ReplyBufferWords) report.reserve(static_cast<std::size_t>(lines) * lineLength);
}

// The frequency text of bin entry i.
std::string FrequencyText(std::int64_t index, double samplingRate) {
  return FixedText(BinFrequency(index, samplingRate), 5, 0);
}

}  // namespace

std::string GainReport(const Reply& reply) {
  const ReportNumbers numbers(CmdReadGains, reply);
  std::string report;
  ReserveLines(report, 2 * numbers.Entries(), GainLineLength);
  report += "HIGH VALUES: ";
  report += LineEnd;
  AppendBlockPair(report, numbers, 1, AppendGainPiece);
  report += "LOW VALUES: ";
  report += LineEnd;
  AppendBlockPair(report, numbers, 3, AppendGainPiece);
  return report;
}

std::string TxInUseReport(const Reply& reply, double samplingRate) {
  const ReportNumbers numbers(CmdReadTxInUse, reply);
  std::string report;
  ReserveLines(report, numbers.Entries(), FrequencyGainLineLength);
  AppendBlockPair(report, numbers, 1, [samplingRate](std::string& out, std::int64_t i, float value) {
    AppendFrequencyGainPiece(out, i, FrequencyText(i, samplingRate), value);
  });
  return report;
}

std::string KneeReport(const Reply& reply) {
  const ReportNumbers numbers(CmdReadKnees, reply);
  std::string report;
  ReserveLines(report, numbers.Entries(), GainLineLength);
  AppendBlockPair(report, numbers, 1, AppendGainPiece);
  return report;
}

std::string InputMagnitudeReport(const Reply& reply, double samplingRate, std::int32_t kneeCalibration) {
  const ReportNumbers numbers(CmdReadInputMagnitudes, reply);
  std::string report;
  ReserveLines(report, numbers.Entries(), MagnitudeLineLength);
  AppendBlockPair(report, numbers, 1, [samplingRate, kneeCalibration](std::string& out, std::int64_t i, float value) {
    AppendMagnitudePiece(out, i, FrequencyText(i, samplingRate), value, kneeCalibration);
  });
  return report;
}

std::string AttackReleaseReport(const Reply& reply) {
  return "Attack Time: " + std::to_string(AttackBlocks(reply)) + LineEnd + "Release Time: " +
         std::to_string(ReleaseBlocks(reply));
}

std::string ReportText(std::int32_t code, const Reply& reply, const ReportInputs& inputs) {
  switch (code) {
    case CmdReadTxInUse: return TxInUseReport(reply, inputs.samplingRate);
    case CmdReadKnees: return KneeReport(reply);
    case CmdReadInputMagnitudes: return InputMagnitudeReport(reply, inputs.samplingRate, inputs.kneeCalibration);
    case CmdReadAttackRelease: return AttackReleaseReport(reply);
    default: return GainReport(reply);
  }
}

}  // namespace varnholt
