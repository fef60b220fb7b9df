// SPDX-License-Identifier: GPL-3.0-or-later
// The numbers of a read's report, worked out once: the reply cut into its
// blocks, each entry's value and its level in dB, and the frequency of a bin.
// The window's report texts (dsp/reports.h) and `varnholt read`'s CSV and
// JSON are all rendered from these.
#pragma once

#include <cstdint>
#include <optional>

#include "dsp/dsp_link.h"

namespace varnholt {

// What a report takes besides the reply: the rate of its frequency axis and
// the knee calibration of "Input Magnitudes".
struct ReportInputs {
  double samplingRate;
  std::int32_t kneeCalibration;
};

// n = W / divisor rounded to nearest, halves to even.
std::int32_t BlockLength(std::int32_t wordCount, int divisor);

// The level in dB of a reply value as the reports show it: 20·log10 of a
// value above 0 (+infinity for +infinity), nothing for 0 or less (the
// reports' "Error"). A NaN throws OperationError("Invalid floating point
// operation").
std::optional<double> ReplyLevelDb(float value);

// A level of "Input Magnitudes" in dB on the knees' scale: the level less
// the knee calibration, as the report shows it beside the level.
double KneeCalibratedDb(double levelDb, std::int32_t kneeCalibration);

// Frequency in Hz of bin `entry` (from 1) on a report's axis: the rate over
// the block, BinCount bins to half the rate.
double BinFrequency(std::int64_t entry, double samplingRate);

// A read's reply cut into the blocks of its code (ReplyBlocks), each of
// n = BlockLength(W, blocks) entries; none when n is 0 or less.
class ReportNumbers {
 public:
  ReportNumbers(std::int32_t code, const Reply& reply);

  std::int64_t Entries() const { return entries_; }
  // Entry `entry` (from 1) of block `block` (from 1). Positions past W read
  // as the buffer holds them (zeros after the fetch), positions past the
  // buffer as 0.
  float Value(int block, std::int64_t entry) const;
  std::optional<double> LevelDb(int block, std::int64_t entry) const { return ReplyLevelDb(Value(block, entry)); }

 private:
  const Reply& reply_;
  std::int64_t blockLength_;
  std::int64_t entries_;
};

// The two signed words of CmdReadAttackRelease, in blocks.
std::int32_t AttackBlocks(const Reply& reply);
std::int32_t ReleaseBlocks(const Reply& reply);

}  // namespace varnholt
