// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/gain_chart_view.h"

#include "app/fitting/gain_chart_painting.h"

namespace varnholt::fitting_window {

GainChartView::GainChartView(Ear ear, QWidget* parent) : EarPictureView(ear, "gain chart", parent) {}

void GainChartView::SetFigures(const std::vector<fitting::LevelGainFigure>& levels) {
  levels_ = levels;
  Refresh();
}

QStringList GainChartView::FigureTexts() const {
  QStringList texts;
  for (const auto& level : levels_) texts << RmsText(level);
  return texts;
}

void GainChartView::Paint(QPainter& painter, const QRectF& bounds) const {
  PaintGainChart(painter, bounds, PictureEar(), levels_, Note());
}

}  // namespace varnholt::fitting_window
