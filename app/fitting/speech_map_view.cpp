// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/speech_map_view.h"

#include <QPainter>
#include <QStringList>

#include "app/fitting/speech_map_painting.h"

namespace varnholt::fitting_window {

SpeechMapView::SpeechMapView(Ear ear, QWidget* parent) : QWidget(parent), ear_(ear) {
  setAccessibleName(QString("%1 ear speech map").arg(ear == Ear::Left ? "Left" : "Right"));
  setFocusPolicy(Qt::TabFocus);
  setToolTip(SpeechMapScaleText());
  Describe();
}

void SpeechMapView::SetMap(const fitting::EarSpeechMap& map) {
  map_ = map;
  Describe();
  update();
}

void SpeechMapView::SetNote(const QString& note) {
  note_ = note;
  Describe();
  update();
}

void SpeechMapView::Describe() {
  QStringList parts;
  if (!note_.isEmpty()) parts << note_;
  for (const auto& level : map_.levels) parts << SiiText(level);
  setAccessibleDescription(parts.isEmpty() ? QString("Not measured") : parts.join("; "));
}

void SpeechMapView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintSpeechMap(painter, QRectF(rect()), ear_, map_, note_);
  if (hasFocus()) {
    painter.setPen(QPen(palette().highlight().color(), 2.0));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
  }
}

}  // namespace varnholt::fitting_window
