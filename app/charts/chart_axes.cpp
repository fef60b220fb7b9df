// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/charts/chart_axes.h"

#include <cmath>

#include "fitting/audiogram_edit.h"
#include "protocol/dsp_protocol.h"
#include "tables/table_layout.h"

namespace varnholt::charts {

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
  const auto label = [&](double hz) {
    if (hz >= lowHz && hz <= highHz) axis->append(QString::number(hz), LogFrequency(hz));
  };
  for (const double hz : fitting::AudiometricFrequenciesHz) label(hz);
  label(SampleRate / 2.0);
  return axis;
}

void Attach(QChart& chart, QAbstractSeries* series, QValueAxis* x, QValueAxis* y) {
  chart.addSeries(series);
  series->attachAxis(x);
  series->attachAxis(y);
}

QCategoryAxis* MakeBandFrequencyAxis() {
  constexpr double LowestShownHz = 500.0, HighestShownHz = 13000.0;
  return MakeLogFrequencyAxis("band frequency (Hz)", LowestShownHz, HighestShownHz);
}

double BandPlace(int band) { return LogFrequency(BandFrequency(band, SampleRate)); }

}  // namespace varnholt::charts
