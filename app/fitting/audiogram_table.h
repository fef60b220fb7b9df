// SPDX-License-Identifier: GPL-3.0-or-later
// The audiogram as a table, beside its picture: a row per audiometric
// frequency, a column per ear (right, left) and measure (air conduction, bone
// conduction, UCL), values in dB HL. Typing a number sets the value (to the
// nearest 5 dB step), "NR" (or "NR 90") a no response in a threshold column,
// emptying a cell clears it; text that is not a hearing level is put back and
// the reason given. Assistive technology reads the audiogram's values here.
#pragma once

#include <QTableWidget>

#include "fitting/audiogram.h"

namespace varnholt::fitting_window {

class AudiogramTable : public QTableWidget {
  Q_OBJECT

 public:
  explicit AudiogramTable(QWidget* parent = nullptr);

  void SetAudiogram(const fitting::Audiogram& audiogram);
  // The column of an ear's measure: air 0 right, 1 left; bone 2, 3; UCL 4, 5.
  static int ColumnOf(Ear ear, fitting::HearingMeasure measure = fitting::HearingMeasure::Air) {
    return 2 * static_cast<int>(measure) + (ear == Ear::Right ? 0 : 1);
  }

 signals:
  void Edited(const varnholt::fitting::Audiogram& audiogram);
  // Typed text that was not taken, and why.
  void Refused(const QString& why);

 private:
  void Fill();
  void OnItemChanged(QTableWidgetItem* item);

  fitting::Audiogram audiogram_;
  bool filling_ = false;
};

}  // namespace varnholt::fitting_window
