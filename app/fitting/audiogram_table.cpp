// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/audiogram_table.h"

#include <QHeaderView>
#include <cmath>

#include "fitting/audiogram_edit.h"

namespace varnholt::fitting_window {

namespace {

using fitting::AudiometricFrequenciesHz;

Ear EarOfColumn(int column) { return column == 0 ? Ear::Right : Ear::Left; }

}  // namespace

AudiogramTable::AudiogramTable(QWidget* parent)
    : QTableWidget(static_cast<int>(AudiometricFrequenciesHz.size()), 2, parent) {
  setAccessibleName("Audiogram values");
  setAccessibleDescription("Hearing thresholds in dB HL per frequency, right and left ear; an empty cell is not tested");
  setHorizontalHeaderLabels({"Right (dB HL)", "Left (dB HL)"});
  QStringList frequencies;
  for (const double hz : AudiometricFrequenciesHz) frequencies << QString("%1 Hz").arg(hz);
  setVerticalHeaderLabels(frequencies);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setMinimumWidth(verticalHeader()->sizeHint().width() + 2 * horizontalHeader()->sectionSizeHint(0));
  setMaximumWidth(minimumWidth() * 5 / 4);
  horizontalHeader()->setSectionsClickable(false);
  verticalHeader()->setSectionsClickable(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setTabKeyNavigation(false);
  Fill();
  connect(this, &QTableWidget::itemChanged, this, &AudiogramTable::OnItemChanged);
}

void AudiogramTable::SetAudiogram(const fitting::Audiogram& audiogram) {
  audiogram_ = audiogram;
  Fill();
}

void AudiogramTable::Fill() {
  filling_ = true;
  for (int row = 0; row < rowCount(); ++row) {
    for (int column = 0; column < 2; ++column) {
      const auto threshold = fitting::ThresholdAt(audiogram_.Of(EarOfColumn(column)),
                                                  AudiometricFrequenciesHz[static_cast<std::size_t>(row)]);
      const QString text = threshold ? QString::number(*threshold) : QString();
      if (QTableWidgetItem* cell = item(row, column)) {
        cell->setText(text);
      } else {
        auto* fresh = new QTableWidgetItem(text);
        fresh->setTextAlignment(Qt::AlignCenter);
        setItem(row, column, fresh);
      }
    }
  }
  filling_ = false;
}

void AudiogramTable::OnItemChanged(QTableWidgetItem* changed) {
  if (filling_) return;
  const double hz = AudiometricFrequenciesHz[static_cast<std::size_t>(changed->row())];
  auto& ear = changed->column() == 0 ? audiogram_.right : audiogram_.left;
  const QString text = changed->text().trimmed();
  bool number = false;
  const double value = text.toDouble(&number);
  bool edited = false;
  QString refusal;
  if (text.isEmpty()) {
    edited = fitting::ClearThreshold(ear, hz);
  } else if (!number || !std::isfinite(value)) {
    refusal = QString("\"%1\" is not a hearing level: type a number of dB HL, or empty the cell").arg(text);
  } else if (value < fitting::LowestThresholdDbHl || value > fitting::HighestThresholdDbHl) {
    refusal = QString("%1 dB HL is outside %2 to %3 dB HL")
                  .arg(text)
                  .arg(fitting::LowestThresholdDbHl)
                  .arg(fitting::HighestThresholdDbHl);
  } else {
    const double snapped = fitting::SnappedThresholdDbHl(value);
    edited = fitting::ThresholdAt(ear, hz) != snapped;
    fitting::SetThreshold(ear, hz, snapped);
  }
  Fill();  // the value as it now stands, or back to it
  if (!refusal.isEmpty()) emit Refused(refusal);
  if (edited) emit Edited(audiogram_);
}

}  // namespace varnholt::fitting_window
