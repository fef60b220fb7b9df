// SPDX-License-Identifier: GPL-3.0-or-later
// Programming the compressor ("Program Values" and every change of the attack
// or release text), the knee calibration edit, Mute and 0 dB Gain.
#include <QLabel>
#include <QLocale>
#include <QTime>

#include "app/toolkit/labeled_edit.h"
#include "app/window/compressor_window.h"
#include "app/window/programmed_status.h"
#include "dsp/program_compressor.h"
#include "tables/read_int_text.h"

namespace varnholt::ui {

void CompressorWindow::ProgramAndShowStatus() {
  const ExchangeOutcome outcome = ProgramCompressor(link_, left_, right_, attackEdit_->text().toStdString(),
                                                    releaseEdit_->text().toStdString(), kneeCalibration_);
  ShowStatusAfter(outcome, true);
}

// The status label follows what the exchange found: see StatusAfter.
void CompressorWindow::ShowStatusAfter(ExchangeOutcome outcome, bool programming) {
  const bool restarted = link_.BoardRestarted();
  const auto status = StatusAfter({outcome, programming, restarted}, QTime::currentTime(), TimeSeparator(QLocale::system()));
  if (!status) return;
  statusLabel_->setText(*status);  // announced as a change of its accessible name
  statusLabel_->adjustSize();
}

void CompressorWindow::OnProgram() { ProgramAndShowStatus(); }

// While a configuration is loading, the load programs once at its end.
void CompressorWindow::OnAttackChange() {
  if (!loading_) {
    ProgramAndShowStatus();
  }
}

void CompressorWindow::OnReleaseChange() {
  if (!loading_) {
    ProgramAndShowStatus();
  }
}

void CompressorWindow::OnKneeCalibrationChange() {
  kneeCalibration_ =
      KneeCalibrationFromText(kneeCalibrationEdit_->text().toStdString(), kneeCalibration_);
}

void CompressorWindow::OnMute() { ShowStatusAfter(link_.Command(CmdMute), false); }

void CompressorWindow::OnUnityGain() { ShowStatusAfter(link_.Command(CmdUnityGain), false); }

}  // namespace varnholt::ui
