// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/gain_figures.h"

#include "fitting/loaded_fitting.h"
#include "fitting/target_matching.h"
#include "tables/table_layout.h"

namespace varnholt::fitting {

GainFigures GainFiguresOf(const std::vector<SpeechLevelResult>& measured, const std::optional<Prescription>& targets) {
  GainFigures figures;
  for (Ear ear : BothEars) {
    const int e = EarIndex(ear);
    const bool withTargets = targets && targets->Aided(ear);
    for (const SpeechLevelResult& result : measured) {
      LevelGainFigure level;
      level.speechDbSpl = result.speechDbSpl;
      for (int band = 0; band < BandCount; ++band) {
        const BandLevels& levels = result.bands[e][band];
        BandGainFigure& figure = level.bands[band];
        figure.frequencyHz = BandFrequency(band + 1, SampleRate);
        figure.measuredGainDb = levels.GainDb();
        if (!withTargets) continue;
        const BandFit& fit = targets->Of(ear)[band];
        figure.targetGainDb = TargetGainAt(fit.targets, levels.inputDbSpl);
        figure.targetReach = ReachOf(*figure.targetGainDb, levels.inputDbSpl, fit.rows.maxOutput);
        figure.maxOutputGainDb = fit.rows.maxOutput - levels.inputDbSpl;
      }
      if (withTargets) level.rmsDifferenceDb = RmsDifferenceDb(result.bands, targets->Of(ear), ear);
      figures.ears[e].push_back(level);
    }
  }
  return figures;
}

GainFigures MeasureGainFigures(const Configuration& configuration, const std::optional<Prescription>& targets) {
  const Fitting fitting = FittingOf(configuration, std::nullopt);
  return GainFiguresOf(CheckWithSpeech(fitting.block, SpeechLevelsDbSpl, fitting.limits), targets);
}

}  // namespace varnholt::fitting
