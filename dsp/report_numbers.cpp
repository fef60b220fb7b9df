// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/report_numbers.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "dsp/rounded_quotient.h"
#include "errors/operation_error.h"

namespace varnholt {

std::int32_t BlockLength(std::int32_t wordCount, int divisor) {
  return static_cast<std::int32_t>(RoundedQuotient(wordCount, divisor));
}

std::optional<double> ReplyLevelDb(float value) {
  if (std::isnan(value)) throw OperationError("Invalid floating point operation");
  if (!(value > 0.0f)) return std::nullopt;
  return 20.0 * std::log(static_cast<double>(value)) / std::log(10.0);
}

double KneeCalibratedDb(double levelDb, std::int32_t kneeCalibration) { return levelDb - kneeCalibration; }

double BinFrequency(std::int64_t entry, double samplingRate) {
  return static_cast<double>(entry) * (samplingRate / (2.0 * BinCount));
}

ReportNumbers::ReportNumbers(std::int32_t code, const Reply& reply)
    : reply_(reply),
      blockLength_(BlockLength(reply.count, ReplyBlocks(code))),
      entries_(std::max<std::int64_t>(0, blockLength_)) {}

float ReportNumbers::Value(int block, std::int64_t entry) const {
  const std::int64_t position = (block - 1) * blockLength_ + entry;
  if (position < 1 || position > static_cast<std::int64_t>(reply_.words.size())) return 0.0f;
  return std::bit_cast<float>(reply_.words[static_cast<std::size_t>(position - 1)]);
}

std::int32_t AttackBlocks(const Reply& reply) { return static_cast<std::int32_t>(reply.words[AttackReplyWord]); }
std::int32_t ReleaseBlocks(const Reply& reply) { return static_cast<std::int32_t>(reply.words[ReleaseReplyWord]); }

}  // namespace varnholt
