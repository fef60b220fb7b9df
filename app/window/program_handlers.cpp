// Programming the compressor ("Program Values" and every change of the attack
// or release text), the knee calibration edit, Mute and 0 dB Gain.
#include <QLabel>
#include <QLocale>
#include <QTime>

#include "app/toolkit/labeled_edit.h"
#include "app/window/darizuro.h"
#include "app/window/time_of_day.h"
#include "dsp/program_compressor.h"

namespace varnholt::ui {

void TDarizURO::ProgramAndShowStatus() {
  ProgramCompressor(link_, left_, right_, LabeledEdit1->text().toStdString(),
                    LabeledEdit2->text().toStdString(), kneeCalibration_);
  const std::string status = ProgrammedStatus(ToTimeOfDay(QTime::currentTime()),
                                              TimeSeparator(QLocale::system()).toStdString());
  Label1->setText(QString::fromStdString(status));
  Label1->adjustSize();
}

void TDarizURO::Button2Click() { ProgramAndShowStatus(); }

// While a configuration is loading, the load programs once at its end.
void TDarizURO::LabeledEdit1Change() {
  if (!loading_) {
    ProgramAndShowStatus();
  }
}

void TDarizURO::LabeledEdit2Change() {
  if (!loading_) {
    ProgramAndShowStatus();
  }
}

void TDarizURO::LabeledEdit3Change() {
  kneeCalibration_ = KneeCalibrationFromText(LabeledEdit3->text().toStdString(), kneeCalibration_);
}

void TDarizURO::Button3Click() { link_.Command(CmdMute); }

void TDarizURO::Button4Click() { link_.Command(CmdUnityGain); }

}  // namespace varnholt::ui
