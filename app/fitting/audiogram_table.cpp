// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/audiogram_table.h"

#include <QHeaderView>
#include <cmath>

#include "fitting/audiogram_edit.h"
#include "fitting/audiogram_saving.h"

namespace varnholt::fitting_window {

namespace {

using fitting::AudiometricFrequenciesHz;
using fitting::HearingMeasure;

constexpr int ColumnCount = 6;

Ear EarOfColumn(int column) { return column % 2 == 0 ? Ear::Right : Ear::Left; }
HearingMeasure MeasureOfColumn(int column) { return static_cast<HearingMeasure>(column / 2); }

QString ShownCell(const fitting::EarThresholds& points, double hz) {
  return QString::fromStdString(fitting::CellText(points, hz));
}

}  // namespace

AudiogramTable::AudiogramTable(QWidget* parent)
    : QTableWidget(static_cast<int>(AudiometricFrequenciesHz.size()), ColumnCount, parent) {
  setAccessibleName("Audiogram values");
  setAccessibleDescription(
      "Hearing levels in dB HL per frequency: right and left ear air-conduction thresholds, bone-conduction "
      "thresholds and uncomfortable loudness levels; NR is no response; an empty cell is not tested");
  setHorizontalHeaderLabels({"Right", "Left", "R bone", "L bone", "R UCL", "L UCL"});
  for (int column = 0; column < ColumnCount; ++column) {
    horizontalHeaderItem(column)->setToolTip(QString::fromStdString(
        fitting::ColumnName(EarOfColumn(column), MeasureOfColumn(column)) + ", dB HL"));
  }
  QStringList frequencies;
  for (const double hz : AudiometricFrequenciesHz) frequencies << QString("%1 Hz").arg(hz);
  setVerticalHeaderLabels(frequencies);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setMinimumWidth(verticalHeader()->sizeHint().width() + ColumnCount * horizontalHeader()->sectionSizeHint(4));
  setMaximumWidth(minimumWidth() * 5 / 4);
  // Every frequency in sight, without scrolling.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setFixedHeight(horizontalHeader()->sizeHint().height() +
                 static_cast<int>(AudiometricFrequenciesHz.size()) * verticalHeader()->defaultSectionSize() + 2 * frameWidth());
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
    for (int column = 0; column < ColumnCount; ++column) {
      const QString text = ShownCell(audiogram_.Of(EarOfColumn(column), MeasureOfColumn(column)),
                                    AudiometricFrequenciesHz[static_cast<std::size_t>(row)]);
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
  const HearingMeasure measure = MeasureOfColumn(changed->column());
  auto& ear = audiogram_.Of(EarOfColumn(changed->column()), measure);
  QString text = changed->text().trimmed();
  // "NR" or "NR 90" in a threshold column: no response up to the top or that level.
  const QString nr = QString::fromUtf8(fitting::NoResponseText.data(), fitting::NoResponseText.size());
  const bool noResponse = text.startsWith(nr, Qt::CaseInsensitive);
  if (noResponse) text = text.mid(nr.size()).trimmed();
  bool number = noResponse && text.isEmpty();
  const double value = number ? fitting::HighestThresholdDbHl : text.toDouble(&number);
  bool edited = false;
  QString refusal;
  if (text.isEmpty() && !noResponse) {
    edited = fitting::ClearThreshold(ear, hz);
  } else if (noResponse && measure == HearingMeasure::Ucl) {
    refusal = QString("A UCL is a level: type a number of dB HL, or empty the cell");
  } else if (!number || !std::isfinite(value)) {
    refusal = QString("\"%1\" is not a hearing level: type a number of dB HL, NR, or empty the cell")
                  .arg(changed->text().trimmed());
  } else if (value < fitting::LowestThresholdDbHl || value > fitting::HighestThresholdDbHl) {
    refusal = QString("%1 dB HL is outside %2 to %3 dB HL")
                  .arg(text)
                  .arg(fitting::LowestThresholdDbHl)
                  .arg(fitting::HighestThresholdDbHl);
  } else {
    const double snapped = fitting::SnappedThresholdDbHl(value);
    const QString before = ShownCell(ear, hz);
    fitting::SetThreshold(ear, hz, snapped, noResponse);
    edited = ShownCell(ear, hz) != before;
  }
  Fill();  // the value as it now stands, or back to it
  if (!refusal.isEmpty()) emit Refused(refusal);
  if (edited) emit Edited(audiogram_);
}

}  // namespace varnholt::fitting_window
