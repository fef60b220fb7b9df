// SPDX-License-Identifier: GPL-3.0-or-later
// The fitting window's speech maps: per ear a toggle between the gain chart
// and the speech map, both drawn from the one measurement with speech.
#include <QVBoxLayout>

#include "app/fitting/fitting_window.h"

namespace varnholt::fitting_window {

QWidget* FittingWindow::MakeChartSlot(Ear ear) {
  const int index = EarIndex(ear);
  auto* slot = new QWidget;
  auto* layout = new QVBoxLayout(slot);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* pictures = new QStackedWidget;
  pictures->addWidget(charts_[index]);
  pictures->addWidget(speechMapViews_[index]);
  QCheckBox* toggle = speechMapToggles_[index];
  toggle->setAccessibleName(QString("Show %1 ear speech map").arg(EarName(ear)));
  connect(toggle, &QCheckBox::toggled, pictures, [pictures](bool speechMap) { pictures->setCurrentIndex(speechMap); });
  layout->addWidget(toggle);
  layout->addWidget(pictures, 1);
  return slot;
}

void FittingWindow::RefreshSpeechMaps() {
  speechMaps_ = fitting::SpeechMapsOf(audiogram_, configuration_, measured_);
  for (const Ear ear : BothEars) speechMapViews_[EarIndex(ear)]->SetMap(speechMaps_.Of(ear));
}

void FittingWindow::SetChartNotes(const QString& note) {
  for (GainChartView* chart : charts_) chart->SetNote(note);
  for (SpeechMapView* map : speechMapViews_) map->SetNote(note);
}

}  // namespace varnholt::fitting_window
