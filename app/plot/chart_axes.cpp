// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/plot/chart_axes.h"

#include <cmath>

namespace varnholt::plot {

namespace {

constexpr int LabelledHz[] = {125, 250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000, 12000};

}  // namespace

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

double LogFrequency(double hz) { return std::log2(hz); }

QCategoryAxis* MakeLogFrequencyAxis(const QString& title, double lowHz, double highHz) {
  auto* axis = new QCategoryAxis;
  axis->setTitleText(title);
  axis->setRange(LogFrequency(lowHz), LogFrequency(highHz));
  axis->setStartValue(LogFrequency(lowHz));
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  for (const int hz : LabelledHz) {
    if (hz >= lowHz && hz <= highHz) axis->append(QString::number(hz), LogFrequency(hz));
  }
  return axis;
}

void Attach(QChart& chart, QAbstractSeries* series, QValueAxis* x, QValueAxis* y) {
  chart.addSeries(series);
  series->attachAxis(x);
  series->attachAxis(y);
}

}  // namespace varnholt::plot
