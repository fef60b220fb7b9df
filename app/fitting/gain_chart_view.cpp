// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/gain_chart_view.h"

#include <QPainter>
#include <QStringList>

#include "app/fitting/gain_chart_painting.h"

namespace varnholt::fitting_window {

GainChartView::GainChartView(Ear ear, QWidget* parent) : QWidget(parent), ear_(ear) {
  setAccessibleName(QString("%1 ear gain chart").arg(ear == Ear::Left ? "Left" : "Right"));
  setFocusPolicy(Qt::TabFocus);
  Describe();
}

void GainChartView::SetFigures(const std::vector<fitting::LevelGainFigure>& levels) {
  levels_ = levels;
  Describe();
  update();
}

void GainChartView::SetNote(const QString& note) {
  note_ = note;
  Describe();
  update();
}

void GainChartView::Describe() {
  QStringList parts;
  if (!note_.isEmpty()) parts << note_;
  for (const auto& level : levels_) parts << RmsText(level);
  setAccessibleDescription(parts.isEmpty() ? QString("Not measured") : parts.join("; "));
}

void GainChartView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintGainChart(painter, QRectF(rect()), ear_, levels_, note_);
  if (hasFocus()) {
    painter.setPen(QPen(palette().highlight().color(), 2.0));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
  }
}

}  // namespace varnholt::fitting_window
