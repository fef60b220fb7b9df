// SPDX-License-Identifier: GPL-3.0-or-later
// The audiogram as a table, beside its picture: a row per audiometric
// frequency, a column per ear (right, left), thresholds in dB HL. Typing a
// number sets the threshold (to the nearest 5 dB step), emptying a cell
// clears it; text that is not a hearing level is put back and the reason
// given. Assistive technology
// reads the audiogram's values here.
#pragma once

#include <QTableWidget>

#include "fitting/audiogram.h"

namespace varnholt::fitting_window {

class AudiogramTable : public QTableWidget {
  Q_OBJECT

 public:
  explicit AudiogramTable(QWidget* parent = nullptr);

  void SetAudiogram(const fitting::Audiogram& audiogram);
  // The column of an ear: 0 right, 1 left.
  static int ColumnOf(Ear ear) { return ear == Ear::Right ? 0 : 1; }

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
