// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/plot/chart_axes.h"

namespace varnholt::plot {

QValueAxis* MakeAxis(const QString& title, double low, double high, double tickInterval) {
  auto* axis = new QValueAxis;
  axis->setTitleText(title);
  axis->setRange(low, high);
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0.0);
  axis->setTickInterval(tickInterval);
  axis->setLabelFormat("%g");
  return axis;
}

void Attach(QChart& chart, QAbstractSeries* series, QValueAxis* x, QValueAxis* y) {
  chart.addSeries(series);
  series->attachAxis(x);
  series->attachAxis(y);
}

}  // namespace varnholt::plot
