// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/target_matching.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>

#include "dsp/param_block.h"
#include "fitting/max_output_limits.h"
#include "tables/level_edit.h"
#include "tables/read_int_text.h"

namespace varnholt::fitting {
namespace {

constexpr std::size_t LevelCount = SpeechLevelsDbSpl.size();
// The speech level each level row governs.
constexpr std::size_t SoftLevel = 0, MediumLevel = 1, LoudLevel = 2;
static_assert(LevelCount == 3, "one level row governs each speech level");

// Band levels per speech level of SpeechLevelsDbSpl.
using Measurement = std::array<EarBandLevels, LevelCount>;
// Aimed gains in dB per ear, band (index 0 is band 1) and speech level.
using Aims = std::array<std::array<std::array<double, LevelCount>, BandCount>, 2>;

struct EarTables {
  EarTable left;
  EarTable right;

  EarTable& Of(Ear ear) { return ear == Ear::Left ? left : right; }
};

EarTables TablesOf(const Configuration& configuration) {
  EarTables tables;
  ApplyCells(configuration, tables.left, tables.right);
  return tables;
}

ParameterWords WordsOf(const Configuration& configuration) {
  const EarTables tables = TablesOf(configuration);
  return BuildParamBlock(tables.left, tables.right, configuration.attack, configuration.release,
                         KneeCalibrationFromText(configuration.kneeCalibration, StartKneeCalibration));
}

// The output limits of the configuration's Max Output rows, which the board
// would hold the fitting to.
board::OutputLimits LimitsOf(const Configuration& configuration) {
  const EarTables tables = TablesOf(configuration);
  return MaxOutputLimits(tables.left, tables.right,
                         KneeCalibrationFromText(configuration.kneeCalibration, StartKneeCalibration));
}

int Rounded(double value) { return static_cast<int>(std::lround(value)); }

// Writes a level row of a band by the tables' own rule (narrowed to the row's
// limits, ratios recomputed) and returns what the row holds.
int WriteLevel(EarTable& table, int band, Row row, int level) {
  ApplyLevel(table, -level, band, band, row);
  return ReadCellInt(table, band, row);
}

// The rows that meet the aims at the band's measured input levels, as far as
// the rows' limits allow, within the fitting's safe limits: Max Output is
// left as prescribed; H-Gain is no more than L-Gain (no expansion) nor the
// plain fit's (the rule's gain for loud sounds, within Max Output), so that
// loud sounds never get more than the rule gives them. Loud speech that needs
// more than that H-Gain then sits on the knee with medium speech, and the
// knee goes halfway between the outputs the two aim at, which splits their
// differences evenly; it stays below Max Output by the tables' rule. Aims the
// rows cannot hold are pulled back to what the rows give, so that they do not
// run away from the rows.
void WriteAimedRows(EarTable& table, int band, std::array<double, LevelCount>& aims,
                    const std::array<double, LevelCount>& inputsDbSpl) {
  const int plainHigh = ReadCellInt(table, band, HighGainRow);
  const int low = WriteLevel(table, band, LowGainRow, Rounded(aims[SoftLevel]));
  const int high = WriteLevel(table, band, HighGainRow, std::min({Rounded(aims[LoudLevel]), low, plainHigh}));
  if (low != Rounded(aims[SoftLevel])) aims[SoftLevel] = low;
  const double mediumOutput = inputsDbSpl[MediumLevel] + aims[MediumLevel];
  const double loudOutput = inputsDbSpl[LoudLevel] + aims[LoudLevel];
  const bool loudOnKnee = aims[LoudLevel] > high;
  const int knee = Rounded(loudOnKnee ? (mediumOutput + loudOutput) / 2 : std::min(mediumOutput, loudOutput));
  const int keptKnee = WriteLevel(table, band, KneeRow, knee);
  if (keptKnee != knee) {
    aims[MediumLevel] += keptKnee - knee;
    if (loudOnKnee) aims[LoudLevel] += keptKnee - knee;
  }
  if (!loudOnKnee && Rounded(aims[LoudLevel]) < high) aims[LoudLevel] = high;
}

// An unaided ear keeps its rows.
Configuration AimedConfiguration(const Configuration& start, const Prescription& prescription, Aims& aims,
                                 const Measurement& plain) {
  EarTables tables = TablesOf(start);
  for (Ear ear : BothEars) {
    if (!prescription.Aided(ear)) continue;
    const int e = EarIndex(ear);
    for (int band = 1; band <= BandCount; ++band) {
      std::array<double, LevelCount> inputs{};
      for (std::size_t level = 0; level < LevelCount; ++level) inputs[level] = plain[level][e][band - 1].inputDbSpl;
      WriteAimedRows(tables.Of(ear), band, aims[e][band - 1], inputs);
    }
  }
  return CaptureConfiguration(tables.left, tables.right, start.attack, start.release, start.kneeCalibration);
}

double TargetAt(const Prescription& prescription, Ear ear, int bandIndex, double inputDbSpl) {
  return TargetGainAt(prescription.Of(ear)[bandIndex].targets, inputDbSpl);
}

LevelDifferences Differences(const Measurement& measured, const Prescription& prescription, Ear ear) {
  LevelDifferences differences{};
  for (std::size_t level = 0; level < LevelCount; ++level) {
    differences[level] = RmsDifferenceDb(measured[level], prescription.Of(ear), ear);
  }
  return differences;
}

double SquareSum(const LevelDifferences& differences) {
  return std::inner_product(differences.begin(), differences.end(), differences.begin(), 0.0);
}

bool NoWorseAtAnyLevel(const LevelDifferences& candidate, const LevelDifferences& start) {
  for (std::size_t level = 0; level < LevelCount; ++level) {
    if (candidate[level] > start[level] + UnnoticedDifferenceDb) return false;
  }
  return true;
}

// Counts measurements for the progress callback.
class Steps {
 public:
  Steps(const MatchProgress& progress, int total) : progress_(progress), total_(total) {}
  void Done(int steps) {
    done_ += steps;
    if (progress_) progress_(static_cast<double>(done_) / total_);
  }

 private:
  const MatchProgress& progress_;
  int total_;
  int done_ = 0;
};

// Every level measured; nothing when stopped before one of them.
std::optional<Measurement> Measure(const Configuration& configuration, Steps& steps, const std::stop_token& stop) {
  const ParameterWords words = WordsOf(configuration);
  const board::OutputLimits limits = LimitsOf(configuration);
  Measurement measured;
  for (std::size_t level = 0; level < LevelCount; ++level) {
    if (stop.stop_requested()) return std::nullopt;
    measured[level] = CheckWithSpeech(words, std::span(&SpeechLevelsDbSpl[level], 1), limits).front().bands;
    steps.Done(1);
  }
  return measured;
}

// The fitting in use, when it is another one of the same times and
// calibration as the plain fit `start`.
std::optional<Configuration> InUseOf(const std::optional<Configuration>& current, const Configuration& start) {
  if (current && current->cells != start.cells && current->attack == start.attack &&
      current->release == start.release && current->kneeCalibration == start.kneeCalibration) {
    return current;
  }
  return std::nullopt;
}

// The gains aimed at first: the targets at the plain fit's band input levels.
Aims TargetAims(const Prescription& prescription, const Measurement& plain) {
  Aims aims{};
  for (Ear ear : BothEars) {
    const int e = EarIndex(ear);
    for (int band = 0; band < BandCount; ++band) {
      for (std::size_t level = 0; level < LevelCount; ++level) {
        aims[e][band][level] = TargetAt(prescription, ear, band, plain[level][e][band].inputDbSpl);
      }
    }
  }
  return aims;
}

// Every aim moved against its measured gain's difference from the target.
void MoveAims(Aims& aims, const Prescription& prescription, const Measurement& measured) {
  for (Ear ear : BothEars) {
    const int e = EarIndex(ear);
    for (int band = 0; band < BandCount; ++band) {
      for (std::size_t level = 0; level < LevelCount; ++level) {
        const BandLevels& levels = measured[level][e][band];
        aims[e][band][level] -= levels.GainDb() - TargetAt(prescription, ear, band, levels.inputDbSpl);
      }
    }
  }
}

// Per ear, the best tables measured so far and the figures before and after.
class BestSoFar {
 public:
  // Starts from `from`, measured as `measured`.
  BestSoFar(const Prescription& prescription, const Configuration& from, const Measurement& measured)
      : prescription_(prescription) {
    for (Ear ear : BothEars) {
      const int e = EarIndex(ear);
      figures_.before[e] = figures_.after[e] = Differences(measured, prescription_, ear);
      tables_[e] = TablesOf(from);
    }
  }

  // Each ear keeps a measured fitting that is better than its best so far
  // and no worse at any level than the one the match started from.
  void KeepWhereBetter(const Configuration& candidate, const Measurement& measured) {
    const EarTables tables = TablesOf(candidate);
    for (Ear ear : BothEars) {
      const int e = EarIndex(ear);
      const LevelDifferences differences = Differences(measured, prescription_, ear);
      if (NoWorseAtAnyLevel(differences, figures_.before[e]) && SquareSum(differences) < SquareSum(figures_.after[e])) {
        figures_.after[e] = differences;
        tables_[e] = tables;
      }
    }
  }

  const MatchFigures& Figures() const { return figures_; }
  // Each ear's best rows, with the times and calibration of `start`.
  Configuration Fitting(const Configuration& start) const {
    return CaptureConfiguration(tables_[EarIndex(Ear::Left)].left, tables_[EarIndex(Ear::Right)].right, start.attack,
                                start.release, start.kneeCalibration);
  }

 private:
  const Prescription& prescription_;
  MatchFigures figures_;
  std::array<EarTables, 2> tables_;  // per ear, of which only that ear's table counts
};

// MatchRounds rounds from the plain fit `start`: rows written for the aims,
// measured unless they are the last round's, kept where better, and the aims
// moved by what was measured. False when stopped before a measurement.
bool MatchInRounds(const Prescription& prescription, const Configuration& start, const Measurement& plain,
                   BestSoFar& best, Steps& steps, const std::stop_token& stop) {
  Aims aims = TargetAims(prescription, plain);
  Configuration previous = start;
  Measurement measured = plain;
  for (int round = 0; round < MatchRounds; ++round) {
    const Configuration candidate = AimedConfiguration(start, prescription, aims, plain);
    if (candidate.cells != previous.cells) {
      const std::optional<Measurement> next = Measure(candidate, steps, stop);
      if (!next) return false;
      measured = *next;
      best.KeepWhereBetter(candidate, measured);
      previous = candidate;
    } else {
      steps.Done(static_cast<int>(LevelCount));  // the same rows measure the same
    }
    MoveAims(aims, prescription, measured);
  }
  return true;
}

}  // namespace

double RmsDifferenceDb(const EarBandLevels& measured, const EarFit& targets, Ear ear) {
  double sum = 0.0;
  for (int band = 0; band < JudgedBandCount; ++band) {
    const BandLevels& levels = measured[EarIndex(ear)][band];
    const double difference = levels.GainDb() - TargetGainAt(targets[band].targets, levels.inputDbSpl);
    sum += difference * difference;
  }
  return std::sqrt(sum / JudgedBandCount);
}

MatchResult MatchToTargets(const Prescription& prescription, std::int32_t attackBlocks,
                           std::int32_t releaseBlocks, const MatchProgress& progress, std::stop_token stop,
                           const std::optional<Configuration>& current) {
  const Configuration start = ConfigurationOf(prescription, attackBlocks, releaseBlocks);
  const std::optional<Configuration> inUse = InUseOf(current, start);
  MatchResult result{inUse.value_or(start), std::nullopt, false};
  Steps steps(progress, static_cast<int>((MatchRounds + 1 + (inUse ? 1 : 0)) * LevelCount));

  std::optional<Measurement> inUseMeasured;
  if (inUse && !(inUseMeasured = Measure(*inUse, steps, stop))) {
    result.cancelled = true;
    return result;
  }
  const std::optional<Measurement> plain = Measure(start, steps, stop);
  if (!plain) {
    result.cancelled = true;
    return result;
  }
  result.reach = CountReach(prescription, *plain);
  BestSoFar best(prescription, result.configuration, inUse ? *inUseMeasured : *plain);
  if (inUse) best.KeepWhereBetter(start, *plain);
  result.cancelled = !MatchInRounds(prescription, start, *plain, best, steps, stop);
  result.configuration = best.Fitting(start);
  result.figures = best.Figures();
  return result;
}

}  // namespace varnholt::fitting
