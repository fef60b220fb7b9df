// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/plot/verify_figure.h"

#include <QChart>
#include <QFont>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "app/charts/chart_axes.h"
#include "app/ears/ear_style.h"
#include "board/engine/compressor_engine.h"
#include "tables/table_layout.h"

namespace varnholt::plot {

using charts::Attach;
using charts::BandPlace;
using charts::MakeAxis;
using charts::MakeBandFrequencyAxis;

namespace {

constexpr double TitleHeight = 50.0;
constexpr const char* LevelColours[] = {"#264653", "#2a9d8f", "#e9c46a", "#f4a261", "#e76f51", "#9b2226",
                                        "#6a4c93", "#1982c4"};

QColor LevelColour(std::size_t level) { return QColor(LevelColours[level % std::size(LevelColours)]); }

// "Left ear; SII without / with the fitting: 55 dB SPL 0.12 / 0.56, ...".
QString EarTitle(const fitting::VerifyReport& report, Ear side) {
  QString title = ui::EarTitle(side) + "; SII without / with the fitting:";
  for (const fitting::SpeechLevelResult& result : report.results) {
    const fitting::SpeechAudibility audibility = fitting::AudibilityOf(report, side, result);
    title += QString(" %1 dB SPL %2 / %3,")
                 .arg(result.speechDbSpl)
                 .arg(audibility.unaided, 0, 'f', 2)
                 .arg(audibility.aided, 0, 'f', 2);
  }
  title.chop(1);
  return title;
}

QChart* EarChart(const fitting::VerifyReport& report, Ear side) {
  const std::vector<fitting::SpeechLevelResult>& results = report.results;
  const fitting::Prescription* targets = report.targets ? &*report.targets : nullptr;
  double low = 200.0, high = -200.0;
  const auto widen = [&](double value) {
    if (!std::isfinite(value)) return;
    low = std::min(low, value);
    high = std::max(high, value);
  };
  auto* chart = new QChart;
  chart->setTitle(EarTitle(report, side));
  chart->setBackgroundRoundness(0);
  chart->legend()->setAlignment(Qt::AlignRight);
  // Each legend entry a short piece of its line (dashed for the inputs) or its marker.
  chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
  auto* x = MakeBandFrequencyAxis();
  // Points are appended once the axis is known: a band cut to silence (-inf)
  // is drawn along the bottom of the chart.
  struct Pending {
    QXYSeries* series;
    double place, dbSpl;
  };
  std::vector<Pending> points;
  std::vector<QAbstractSeries*> series;
  for (std::size_t level = 0; level < results.size(); ++level) {
    const QString speech = QString("%1 dB SPL").arg(results[level].speechDbSpl);
    auto* input = new QLineSeries;
    input->setName(speech + " in");
    input->setPen(QPen(LevelColour(level), 1.5, Qt::DashLine));
    auto* output = new QLineSeries;
    output->setName(speech + " out");
    output->setPen(QPen(LevelColour(level), 2.5));
    output->setPointsVisible(true);
    series.insert(series.end(), {input, output});
    QScatterSeries* wanted = nullptr;
    if (targets != nullptr) {
      wanted = new QScatterSeries;
      wanted->setName(speech + " target");
      wanted->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
      wanted->setMarkerSize(9.0);
      wanted->setColor(Qt::white);
      wanted->setBorderColor(LevelColour(level));
      series.push_back(wanted);
    }
    for (int band = 1; band <= BandCount; ++band) {
      const fitting::BandLevels& levels = results[level].bands[EarIndex(side)][band - 1];
      points.push_back({input, BandPlace(band), levels.inputDbSpl});
      points.push_back({output, BandPlace(band), levels.outputDbSpl});
      widen(levels.inputDbSpl);
      widen(levels.outputDbSpl);
      if (wanted != nullptr) {
        const double target =
            levels.inputDbSpl + fitting::TargetGainAt(targets->Of(side)[band - 1].targets, levels.inputDbSpl);
        points.push_back({wanted, BandPlace(band), target});
        widen(target);
      }
    }
  }
  if (low > high) low = high = 0.0;
  low = std::floor(low / 10.0) * 10.0;
  high = std::max(std::ceil(high / 10.0) * 10.0, low + 10.0);
  for (const Pending& point : points) {
    point.series->append(point.place, std::isfinite(point.dbSpl) ? point.dbSpl : low);
  }
  auto* y = MakeAxis("long-term band level (dB SPL)", low, high, high - low <= 60.0 ? 5.0 : 10.0);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  for (QAbstractSeries* one : series) Attach(*chart, one, x, y);
  return chart;
}

}  // namespace

std::unique_ptr<QGraphicsScene> VerifyFigure(const fitting::VerifyReport& report, const QString& title) {
  auto scene = std::make_unique<QGraphicsScene>(0, 0, VerifyFigureSize.width(), VerifyFigureSize.height());
  scene->setBackgroundBrush(Qt::white);
  auto* heading = scene->addSimpleText(title);
  QFont font = heading->font();
  font.setPointSizeF(font.pointSizeF() * 1.4);
  heading->setFont(font);
  heading->setPos((VerifyFigureSize.width() - heading->boundingRect().width()) / 2.0,
                  (TitleHeight - heading->boundingRect().height()) / 2.0);
  const double width = VerifyFigureSize.width() / 2.0;
  const double height = VerifyFigureSize.height() - TitleHeight;
  int column = 0;
  for (Ear side : {Ear::Left, Ear::Right}) {
    QChart* chart = EarChart(report, side);
    chart->setGeometry(QRectF(column++ * width, TitleHeight, width, height));
    scene->addItem(chart);
  }
  return scene;
}

}  // namespace varnholt::plot
