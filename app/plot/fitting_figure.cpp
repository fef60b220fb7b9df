// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/plot/fitting_figure.h"

#include <QChart>
#include <QColor>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/charts/band_curve_chart.h"
#include "app/charts/chart_axes.h"
#include "app/ears/ear_style.h"
#include "board/engine/compressor_engine.h"
#include "fitting/band_curves.h"
#include "tables/table_layout.h"

namespace varnholt::plot {

using charts::AddBandCurve;
using charts::AddFittingPoints;
using charts::Attach;
using charts::BandCurve;
using charts::BandCurveOf;
using charts::BandPlace;
using charts::CurvePoints;
using charts::HighestInputDbSpl;
using charts::KneeMarks;
using charts::LowestInputDbSpl;
using charts::MakeAxis;
using charts::MakeBandFrequencyAxis;
using charts::MaximumMarks;
using fitting::FactorsOf;
using fitting::Fitting;
using fitting::GainDb;

namespace {

constexpr double LowestShownDb = -60.0;
constexpr double GainAxisLeastReachDb = 10.0;  // the gain axis shows at least -10..10 dB
constexpr std::array<double, 3> GainInputLevels = {50.0, 65.0, 80.0};
constexpr std::array<const char*, 3> GainLevelColours = {"#2a9d8f", "#e9c46a", "#e76f51"};
// Wider pens under narrower ones, so lines that coincide stay visible.
constexpr std::array<double, 3> GainLevelPenWidths = {6.0, 3.5, 1.5};

QColor BandColour(int band) { return QColor::fromHsv((band - 1) * 330 / (BandCount - 1), 220, 200); }

double RoundDownTo10(double value) { return std::floor(value / 10.0) * 10.0; }
double RoundUpTo10(double value) { return std::ceil(value / 10.0) * 10.0; }

// A value axis from the finite values' range, widened to multiples of 10 and
// to include `always`, never below LowestShownDb.
struct AxisRange {
  double low;
  double high;
};

AxisRange RangeOf(const std::vector<double>& values, double always) {
  double low = always;
  double high = always;
  for (const double value : values) {
    if (!std::isfinite(value)) continue;
    low = std::min(low, value);
    high = std::max(high, value);
  }
  low = std::max(RoundDownTo10(low), LowestShownDb);
  high = std::max(RoundUpTo10(high), low + 10.0);
  return {low, high};
}

// Ticks every 5 dB on a short axis, 10 dB on a long one, 20 dB on a very long one.
double LevelTicks(const AxisRange& range) {
  const double span = range.high - range.low;
  return span <= 40.0 ? 5.0 : (span <= 140.0 ? 10.0 : 20.0);
}

QChart* NewChart(const QString& title) {
  auto* chart = new QChart;
  chart->setTitle(title);
  chart->setBackgroundRoundness(0);
  chart->legend()->setAlignment(Qt::AlignRight);
  QFont legendFont = chart->legend()->font();
  legendFont.setPointSizeF(legendFont.pointSizeF() * 0.85);
  chart->legend()->setFont(legendFont);
  return chart;
}

QChart* InputOutputChart(const Fitting& fitting, Ear ear) {
  const EarTable& table = fitting.Table(ear);
  std::vector<BandCurve> curves;
  std::vector<std::vector<QPointF>> points;
  std::vector<double> all;
  for (int band = 1; band <= BandCount; ++band) {
    curves.push_back(BandCurveOf(fitting.block, fitting.limits, table, ear, band));
    points.push_back(CurvePoints(curves.back().factors));
    for (const QPointF& point : points.back()) all.push_back(point.y());
    if (curves.back().knee) all.push_back(curves.back().knee->outputDbSpl);
    if (curves.back().maximum) all.push_back(curves.back().maximum->outputDbSpl);
  }
  const AxisRange range = RangeOf(all, 0.0);

  QChart* chart = NewChart(QString("%1: output against input, per band").arg(ui::EarTitle(ear)));
  auto* x = MakeAxis("input (dB SPL)", LowestInputDbSpl, HighestInputDbSpl, 10.0);
  auto* y = MakeAxis("output (dB SPL)", range.low, range.high, LevelTicks(range));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  QScatterSeries* knees = KneeMarks();
  QScatterSeries* maxima = MaximumMarks();
  for (int band = 1; band <= BandCount; ++band) {
    AddBandCurve(*chart, *x, *y, points[band - 1], BandColour(band),
                 QString("%1 Hz").arg(BandFrequency(band, SampleRate)));
    AddFittingPoints(curves[band - 1], *knees, *maxima);
  }
  Attach(*chart, knees, x, y);
  Attach(*chart, maxima, x, y);
  return chart;
}

QChart* GainChart(const Fitting& fitting, Ear ear) {
  std::vector<std::vector<double>> gains(GainInputLevels.size());
  std::vector<double> all;
  for (std::size_t level = 0; level < GainInputLevels.size(); ++level) {
    for (int band = 1; band <= BandCount; ++band) {
      gains[level].push_back(GainDb(GainInputLevels[level], FactorsOf(fitting.block, fitting.limits, ear, band)));
    }
    all.insert(all.end(), gains[level].begin(), gains[level].end());
  }
  all.push_back(-GainAxisLeastReachDb);
  all.push_back(GainAxisLeastReachDb);
  const AxisRange range = RangeOf(all, 0.0);

  QChart* chart = NewChart(QString("%1: gain against frequency").arg(ui::EarTitle(ear)));
  auto* x = MakeBandFrequencyAxis();
  auto* y = MakeAxis("gain (dB)", range.low, range.high, LevelTicks(range));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  for (std::size_t level = 0; level < GainInputLevels.size(); ++level) {
    auto* series = new QLineSeries;
    series->setName(QString("input %1 dB SPL").arg(GainInputLevels[level]));
    series->setPen(QPen(QColor(GainLevelColours[level]), GainLevelPenWidths[level]));
    series->setPointsVisible(true);
    for (int band = 1; band <= BandCount; ++band) {
      series->append(BandPlace(band), std::max(gains[level][band - 1], range.low));
    }
    Attach(*chart, series, x, y);
  }
  return chart;
}

}  // namespace

std::unique_ptr<QGraphicsScene> FittingFigure(const Fitting& fitting) {
  auto scene = std::make_unique<QGraphicsScene>(0, 0, FigureSize.width(), FigureSize.height());
  scene->setBackgroundBrush(Qt::white);
  const double width = FigureSize.width() / 2.0;
  const double height = FigureSize.height() / 2.0;
  const std::array<Ear, 2> ears = {Ear::Left, Ear::Right};
  for (std::size_t column = 0; column < ears.size(); ++column) {
    QChart* curves = InputOutputChart(fitting, ears[column]);
    QChart* gains = GainChart(fitting, ears[column]);
    curves->setGeometry(QRectF(column * width, 0, width, height));
    gains->setGeometry(QRectF(column * width, height, width, height));
    scene->addItem(curves);
    scene->addItem(gains);
  }
  return scene;
}

}  // namespace varnholt::plot
