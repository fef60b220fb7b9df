// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/target_reach.h"

#include "tables/level_limits.h"

namespace varnholt::fitting {
namespace {

constexpr double RoundingDb = 0.5;

std::string Targets(int count, const std::string& where) {
  return std::to_string(count) + (count == 1 ? " target " : " targets ") + where;
}

}  // namespace

Reach ReachOf(double targetGainDb, double inputDbSpl, int maxOutputRow) {
  if (targetGainDb > HighestGainDb + RoundingDb) return Reach::AboveGainCeiling;
  if (inputDbSpl + targetGainDb > maxOutputRow + RoundingDb) return Reach::AboveMaxOutput;
  return Reach::Within;
}

TargetReach CountReach(const Prescription& prescription, std::span<const EarBandLevels> measured) {
  TargetReach reach{};
  for (Ear ear : BothEars) {
    if (!prescription.Aided(ear)) continue;
    EarReach& counts = reach[EarIndex(ear)];
    for (const EarBandLevels& levels : measured) {
      for (const BandFit& band : prescription.Of(ear)) {
        const double input = levels[EarIndex(ear)][band.band - 1].inputDbSpl;
        switch (ReachOf(TargetGainAt(band.targets, input), input, band.rows.maxOutput)) {
          case Reach::AboveGainCeiling:
            ++counts.aboveGainCeiling;
            break;
          case Reach::AboveMaxOutput:
            ++counts.aboveMaxOutput;
            break;
          case Reach::Within:
            break;
        }
      }
    }
  }
  return reach;
}

std::string ReachText(const TargetReach& reach) {
  std::string text;
  for (Ear ear : BothEars) {
    const EarReach& counts = reach[EarIndex(ear)];
    std::string parts;
    if (counts.aboveGainCeiling > 0) {
      parts = Targets(counts.aboveGainCeiling, "above the " + std::to_string(HighestGainDb) + " dB gain ceiling");
    }
    if (counts.aboveMaxOutput > 0) {
      parts += (parts.empty() ? "" : ", ") + Targets(counts.aboveMaxOutput, "above the Max Output limits");
    }
    if (parts.empty()) continue;
    text += (text.empty() ? "" : "; ") + std::string(ear == Ear::Left ? "left" : "right") + " ear: " + parts;
  }
  return text;
}

std::string MatchOutcomeText(std::string_view ruleName, const TargetReach& reach) {
  const std::string beyond = ReachText(reach);
  if (beyond.empty()) return "Matched to the " + std::string(ruleName) + " targets";
  return "Not all " + std::string(ruleName) + " targets are within the board: " + beyond;
}

}  // namespace varnholt::fitting
