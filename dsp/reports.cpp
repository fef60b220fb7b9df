// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/reports.h"

#include <bit>

#include "dsp/report_pieces.h"
#include "dsp/rounded_quotient.h"
#include "tables/fixed_text.h"

namespace varnholt {
namespace {

constexpr char LineEnd = '\r';
const std::string PieceGap(9, ' ');
// Usual line lengths, for reserving the report text.
constexpr std::size_t GainLineLength = 64;
constexpr std::size_t FrequencyGainLineLength = 80;
constexpr std::size_t MagnitudeLineLength = 128;

// The value at a 1-based position of the reply buffer; positions outside the
// buffer read as 0.
float WordAt(const Reply& reply, std::int64_t position) {
  if (position < 1 || position > static_cast<std::int64_t>(reply.words.size())) return 0.0f;
  return std::bit_cast<float>(reply.words[static_cast<std::size_t>(position - 1)]);
}

// The lines of the block pair (firstBlock, firstBlock + 1), entries 1..n.
// appendPiece(out, i, value) appends the piece of entry i.
template <typename AppendPiece>
void AppendBlockPair(std::string& report, const Reply& reply, std::int64_t n, std::int64_t firstBlock,
                     AppendPiece&& appendPiece) {
  const std::int64_t firstStart = (firstBlock - 1) * n;
  const std::int64_t secondStart = firstBlock * n;
  for (std::int64_t i = 1; i <= n; ++i) {
    appendPiece(report, i, WordAt(reply, firstStart + i));
    report += PieceGap;
    appendPiece(report, i, WordAt(reply, secondStart + i));
    report += LineEnd;
  }
}

// Room for `lines` lines of about `lineLength` characters; only as much as a
// reply that fits the buffer can need, so a huge count reserves nothing extra.
void ReserveLines(std::string& report, std::int64_t lines, std::size_t lineLength) {
  if (lines > 0 && lines <= ReplyBufferWords) report.reserve(static_cast<std::size_t>(lines) * lineLength);
}

// The frequency text of entry i of a report: q is formed once per report.
class FrequencyAxis {
 public:
  explicit FrequencyAxis(double samplingRate) : step_(samplingRate / 128.0) {}
  std::string Text(std::int64_t index) const { return FixedText(static_cast<double>(index) * step_, 5, 0); }

 private:
  double step_;
};

}  // namespace

std::int32_t BlockLength(std::int32_t wordCount, int divisor) {
  return static_cast<std::int32_t>(RoundedQuotient(wordCount, divisor));
}

std::string GainReport(const Reply& reply) {
  const std::int64_t n = BlockLength(reply.count, ReplyBlocks(CmdReadGains));
  std::string report;
  ReserveLines(report, 2 * n, GainLineLength);
  report += "HIGH VALUES: ";
  report += LineEnd;
  AppendBlockPair(report, reply, n, 1, AppendGainPiece);
  report += "LOW VALUES: ";
  report += LineEnd;
  AppendBlockPair(report, reply, n, 3, AppendGainPiece);
  return report;
}

std::string TxInUseReport(const Reply& reply, double samplingRate) {
  const FrequencyAxis axis(samplingRate);
  const std::int64_t n = BlockLength(reply.count, ReplyBlocks(CmdReadTxInUse));
  std::string report;
  ReserveLines(report, n, FrequencyGainLineLength);
  AppendBlockPair(report, reply, n, 1, [&axis](std::string& out, std::int64_t i, float value) {
    AppendFrequencyGainPiece(out, i, axis.Text(i), value);
  });
  return report;
}

std::string KneeReport(const Reply& reply) {
  const std::int64_t n = BlockLength(reply.count, ReplyBlocks(CmdReadKnees));
  std::string report;
  ReserveLines(report, n, GainLineLength);
  AppendBlockPair(report, reply, n, 1, AppendGainPiece);
  return report;
}

std::string InputMagnitudeReport(const Reply& reply, double samplingRate, std::int32_t kneeCalibration) {
  const FrequencyAxis axis(samplingRate);
  const std::int64_t n = BlockLength(reply.count, ReplyBlocks(CmdReadInputMagnitudes));
  std::string report;
  ReserveLines(report, n, MagnitudeLineLength);
  AppendBlockPair(report, reply, n, 1, [&axis, kneeCalibration](std::string& out, std::int64_t i, float value) {
    AppendMagnitudePiece(out, i, axis.Text(i), value, kneeCalibration);
  });
  return report;
}

std::string AttackReleaseReport(const Reply& reply) {
  const auto signedWord = [&reply](std::size_t index) { return std::to_string(static_cast<std::int32_t>(reply.words[index])); };
  return "Attack Time: " + signedWord(0) + LineEnd + "Release Time: " + signedWord(1);
}

}  // namespace varnholt
