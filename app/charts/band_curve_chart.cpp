// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/charts/band_curve_chart.h"

#include <QPen>
#include <algorithm>

namespace varnholt::charts {

namespace {

constexpr double InputStepDb = 0.5;
constexpr double MarkSize = 9.0;

QScatterSeries* Marks(const QString& name, QScatterSeries::MarkerShape shape, const QColor& colour) {
  auto* series = new QScatterSeries;
  series->setName(name);
  series->setMarkerShape(shape);
  series->setMarkerSize(MarkSize);
  series->setColor(colour);
  series->setBorderColor(Qt::black);
  return series;
}

}  // namespace

BandCurve BandCurveOf(const ParamBlock& block, const board::OutputLimits& limits, const EarTable& table, Ear ear,
                      int band) {
  return {fitting::FactorsOf(block, limits, ear, band), fitting::KneePoint(table, band),
          fitting::MaximumPoint(table, band)};
}

std::vector<QPointF> CurvePoints(const fitting::BandFactors& factors) {
  const int steps = static_cast<int>((HighestInputDbSpl - LowestInputDbSpl) / InputStepDb);
  std::vector<QPointF> points;
  points.reserve(static_cast<std::size_t>(steps + 1));
  for (int step = 0; step <= steps; ++step) {
    const double input = LowestInputDbSpl + step * InputStepDb;
    points.emplace_back(input, fitting::OutputLevelDbSpl(input, factors));
  }
  return points;
}

QLineSeries* AddBandCurve(QChart& chart, QValueAxis& x, QValueAxis& y, const std::vector<QPointF>& points,
                          const QColor& colour, const QString& name) {
  auto* series = new QLineSeries;
  series->setName(name);
  series->setPen(QPen(colour, 1.5));
  for (const QPointF& point : points) series->append(point.x(), std::max(point.y(), y.min()));
  chart.addSeries(series);
  series->attachAxis(&x);
  series->attachAxis(&y);
  return series;
}

QScatterSeries* KneeMarks() { return Marks("knee (TK)", QScatterSeries::MarkerShapeCircle, Qt::white); }

QScatterSeries* MaximumMarks() { return Marks("maximum", QScatterSeries::MarkerShapeRectangle, Qt::black); }

void AddFittingPoints(const BandCurve& curve, QScatterSeries& knees, QScatterSeries& maxima) {
  if (curve.knee) knees.append(curve.knee->inputDbSpl, curve.knee->outputDbSpl);
  if (curve.maximum) maxima.append(curve.maximum->inputDbSpl, curve.maximum->outputDbSpl);
}

}  // namespace varnholt::charts
