// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/speech_map_view.h"

#include "app/fitting/speech_map_painting.h"

namespace varnholt::fitting_window {

SpeechMapView::SpeechMapView(Ear ear, QWidget* parent) : EarPictureView(ear, "speech map", parent) {
  setToolTip(SpeechMapScaleText());
}

void SpeechMapView::SetMap(const fitting::EarSpeechMap& map) {
  map_ = map;
  Refresh();
}

QStringList SpeechMapView::FigureTexts() const {
  QStringList texts;
  for (const auto& level : map_.levels) texts << SiiText(level);
  return texts;
}

void SpeechMapView::Paint(QPainter& painter, const QRectF& bounds) const {
  PaintSpeechMap(painter, bounds, PictureEar(), map_, Note());
}

}  // namespace varnholt::fitting_window
