// SPDX-License-Identifier: GPL-3.0-or-later
// The fitting window's handlers of the fitting itself: targets, measuring,
// the plain fit, matching and fine tuning.
#include <QStringList>

#include "app/fitting/fitting_window.h"
#include "errors/operation_error.h"
#include "fitting/max_output_levels.h"
#include "fitting/target_reach.h"
#include "tables/ear_table.h"

namespace varnholt::fitting_window {

namespace {

const QString MeasuringNote = "Measuring…";

// Per ear and level: "right 55 dB SPL 3.1 → 1.2".
QString MatchFiguresText(const fitting::MatchFigures& figures) {
  QStringList parts;
  for (const Ear ear : {Ear::Right, Ear::Left}) {
    const int index = EarIndex(ear);
    for (std::size_t level = 0; level < fitting::SpeechLevelsDbSpl.size(); ++level) {
      parts << QString("%1 %2 dB SPL %3 → %4")
                   .arg(EarName(ear))
                   .arg(fitting::SpeechLevelsDbSpl[level])
                   .arg(figures.before[index][level], 0, 'f', 2)
                   .arg(figures.after[index][level], 0, 'f', 2);
    }
  }
  return QString("RMS difference from the targets over bands 1-%1 in dB, before → after: %2")
      .arg(fitting::JudgedBandCount)
      .arg(parts.join(", "));
}

}  // namespace

std::optional<fitting::Prescription> FittingWindow::Targets() const {
  if (!audiogram_.Aided(Ear::Left) && !audiogram_.Aided(Ear::Right)) return std::nullopt;
  return fitting::Prescribe(static_cast<fitting::Rule>(rule_->currentData().toInt()), audiogram_);
}

void FittingWindow::SetConfiguration(const Configuration& configuration) {
  configuration_ = configuration;
  matchFigures_->clear();  // an earlier match's figures were of another fitting
  audiogramView_->SetMaxOutput(fitting::MaxOutputLevelsOf(configuration_));
  measurer_.Measure(configuration_);
  SetChartNotes(MeasuringNote);
}

void FittingWindow::RefreshFigures() {
  const auto targets = Targets();
  figures_ = fitting::GainFiguresOf(measured_, targets);
  for (const Ear ear : BothEars) charts_[EarIndex(ear)]->SetFigures(figures_.Of(ear));
  RefreshSpeechMaps();
  fit_->setEnabled(targets.has_value() && !runner_.Running());
  match_->setEnabled(targets.has_value() && !runner_.Running());
}

void FittingWindow::OnMeasured(const std::vector<fitting::SpeechLevelResult>& levels) {
  measured_ = levels;
  SetChartNotes({});
  RefreshFigures();
}

void FittingWindow::OnAudiogramEdited(const fitting::Audiogram& audiogram) {
  audiogram_ = audiogram;
  audiogramView_->SetAudiogram(audiogram_);
  audiogramTable_->SetAudiogram(audiogram_);
  matchFigures_->clear();  // an earlier match's figures were against other targets
  RefreshFigures();
}

void FittingWindow::OnRuleChanged() {
  matchFigures_->clear();
  RefreshFigures();
}

void FittingWindow::OnAttackReleaseChanged() {
  Configuration changed = configuration_;
  changed.attack = std::to_string(attack_->value());
  changed.release = std::to_string(release_->value());
  SetConfiguration(changed);
}

void FittingWindow::FitToRule() {
  const auto targets = Targets();
  if (!targets) throw OperationError("The audiogram needs thresholds in one ear at least to fit");
  SetConfiguration(fitting::ConfigurationOf(*targets, attack_->value(), release_->value()));
  const auto unaided = fitting::UnaidedEarNote(*targets);
  status_->setText(QString("Fitted by %1").arg(rule_->currentText()) +
                   (unaided ? QString("; ") + QString::fromStdString(*unaided) : QString()));
}

void FittingWindow::OnMatch() {
  Guard([this] {
    const auto targets = Targets();
    if (!targets) throw OperationError("The audiogram needs thresholds in one ear at least to match to its targets");
    SetMatching(true);
    matchFigures_->setText("Matching…");
    runner_.Start(*targets, attack_->value(), release_->value(), configuration_);
  });
}

void FittingWindow::OnMatchFinished(const fitting::MatchResult& result) {
  SetMatching(false);
  RefreshFigures();
  if (!result.figures) {
    matchFigures_->setText("Cancelled: the fitting is unchanged.");
    return;
  }
  SetConfiguration(result.configuration);
  matchFigures_->setText((result.cancelled ? QString("Cancelled: the best fitting found so far is kept. ") : QString()) +
                         MatchFiguresText(*result.figures));
  status_->setText(
      QString::fromStdString(fitting::MatchOutcomeText(rule_->currentText().toStdString(), result.reach)));
}

void FittingWindow::OnTune(fitting::TuningHandle handle, int stepDb) {
  Guard([&] {
    EarTable left, right;
    ApplyCells(configuration_, left, right);
    const int ears = tunedEars_->currentIndex();  // both, right, left
    bool changed = false;
    if (ears != 2) changed |= fitting::FineTune(right, handle, firstBand_->value(), lastBand_->value(), stepDb);
    if (ears != 1) changed |= fitting::FineTune(left, handle, firstBand_->value(), lastBand_->value(), stepDb);
    if (!changed) {
      status_->setText("Nothing changed: the rows are at their limits, or the band range is empty");
      return;
    }
    SetConfiguration(CaptureConfiguration(left, right, configuration_.attack, configuration_.release,
                                          configuration_.kneeCalibration));
    status_->clear();
  });
}

}  // namespace varnholt::fitting_window
