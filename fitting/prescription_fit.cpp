// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/prescription_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/engine/level_scale.h"
#include "board/engine/static_band_gain.h"
#include "fitting/prescription_limits.h"
#include "protocol/dsp_protocol.h"
#include "tables/level_limits.h"
#include "tables/ratios.h"
#include "tables/table_layout.h"

namespace varnholt::fitting {
namespace {

// Ranges of level editing.
constexpr int GainRowMax = HighestGainDb, MaxOutputMin = 2, KneeMin = 1;
constexpr int MaxOutputMax = static_cast<int>(HighestMaxOutputDbSpl);

int Rounded(double value) { return static_cast<int>(std::lround(value)); }

double Factor(double db) { return std::pow(10.0, db / 20.0); }

constexpr double ReachTolerance = 0.5 + 1e-9;

std::string OneDecimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

void WriteRows(EarTable& table, const EarFit& ear) {
  for (const BandFit& band : ear) {
    table.SetCell(band.band, MaxOutputRow, std::to_string(band.rows.maxOutput));
    table.SetCell(band.band, HighGainRow, std::to_string(band.rows.highGain));
    table.SetCell(band.band, KneeRow, std::to_string(band.rows.knee));
    table.SetCell(band.band, LowGainRow, std::to_string(band.rows.lowGain));
    RecomputeRatios(table, band.band);
  }
}

}  // namespace

BandRows RowsFor(const GainTargets& targets, double maxOutputDbSpl) {
  BandRows rows;
  rows.maxOutput = std::clamp(Rounded(maxOutputDbSpl), MaxOutputMin, MaxOutputMax);
  rows.lowGain = std::clamp(Rounded(targets.g40), 0, GainRowMax);
  const int loudRoom = std::max(0, rows.maxOutput - Rounded(LoudDbSpl));
  rows.highGain = std::clamp(Rounded(targets.g95), 0, std::min({GainRowMax, rows.lowGain, loudRoom}));
  rows.knee = std::max(KneeMin, std::min(Rounded(MediumDbSpl + targets.g65), rows.maxOutput - 1));
  return rows;
}

BandRows UnaidedRows() { return {MaxOutputMax, 0, MaxOutputMax - 1, 0}; }

double BoardGainDb(const BandRows& rows, double inputDbSpl) {
  return board::StaticBandGainDb(inputDbSpl, Factor(rows.lowGain), Factor(rows.highGain),
                                 Factor(rows.knee + StartKneeCalibration));
}

EarFit PrescribeEar(Rule rule, const Audiogram& audiogram, Ear ear) {
  EarFit fit;
  for (int band = 1; band <= BandCount; ++band) {
    BandFit& b = fit[band - 1];
    b.band = band;
    b.frequencyHz = BandFrequency(band, SampleRate);
    if (!audiogram.Aided(ear)) {
      b.rows = UnaidedRows();
      b.maxOutputDbSpl = b.rows.maxOutput;
      continue;
    }
    b.targets = TargetsAt(rule, audiogram.Of(ear), b.frequencyHz);
    b.maxOutputDbSpl = PrescribedMaxOutputDbSpl(audiogram, ear, band);
    b.rows = RowsFor(b.targets, b.maxOutputDbSpl);
  }
  return fit;
}

Prescription Prescribe(Rule rule, const Audiogram& audiogram) {
  return {rule, PrescribeEar(rule, audiogram, Ear::Left), PrescribeEar(rule, audiogram, Ear::Right),
          {audiogram.Aided(Ear::Left), audiogram.Aided(Ear::Right)}};
}

std::optional<std::string> UnaidedEarNote(const Prescription& prescription) {
  for (Ear ear : BothEars) {
    if (prescription.Aided(ear)) continue;
    return std::string("the ") + (ear == Ear::Left ? "left" : "right") +
           " ear has no thresholds and is left unaided (0 dB gain: sound passes unchanged)";
  }
  return std::nullopt;
}

std::vector<std::string> UnreachableTargetWarnings(const Prescription& prescription) {
  std::vector<std::string> warnings;
  for (Ear side : {Ear::Left, Ear::Right}) {
    for (const BandFit& band : prescription.Of(side)) {
      std::string missed;
      const std::pair<const char*, double> points[] = {
          {"G40", band.targets.g40}, {"G65", band.targets.g65}, {"G95", band.targets.g95}};
      const double levels[] = {SoftDbSpl, MediumDbSpl, LoudDbSpl};
      for (int i = 0; i < 3; ++i) {
        const double gets = BoardGainDb(band.rows, levels[i]);
        if (std::abs(gets - points[i].second) <= ReachTolerance) continue;
        missed += (missed.empty() ? "" : ", ") + std::string(points[i].first) + " " + OneDecimal(points[i].second) +
                  " dB (gets " + OneDecimal(gets) + ")";
      }
      if (missed.empty()) continue;
      warnings.push_back(std::string(side == Ear::Left ? "left" : "right") + " ear, band " +
                         std::to_string(band.band) + " (" + std::to_string(Rounded(band.frequencyHz)) +
                         " Hz): the board cannot reach " + missed);
    }
  }
  return warnings;
}

Configuration ConfigurationOf(const Prescription& prescription, std::int32_t attackBlocks,
                              std::int32_t releaseBlocks) {
  EarTable left, right;
  WriteRows(left, prescription.left);
  WriteRows(right, prescription.right);
  return CaptureConfiguration(left, right, std::to_string(attackBlocks), std::to_string(releaseBlocks),
                              std::to_string(StartKneeCalibration));
}

}  // namespace varnholt::fitting
