// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/plot/testbox_sheet.h"

#include <QCategoryAxis>
#include <QChart>
#include <QFont>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "app/charts/chart_axes.h"
#include "app/ears/ear_style.h"
#include "testbox/measurement_points.h"
#include "testbox/sheet_figures.h"

namespace varnholt::plot {

using charts::MakeAxis;

namespace {

using testbox::CurvePoint;
using testbox::EarSheet;
using testbox::Figure;
using testbox::TestReport;

constexpr double Margin = 40.0, HeaderHeight = 120.0, ChartHeight = 560.0, RowHeight = 30.0;
constexpr std::array<double, 6> FrequencyLabels = {250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0};

// A log-frequency axis: the series hold log2(Hz), the labels say Hz.
QCategoryAxis* FrequencyAxis() {
  auto* axis = new QCategoryAxis;
  axis->setTitleText("frequency (Hz)");
  axis->setRange(std::log2(testbox::SweepLowestHz), std::log2(testbox::SweepHighestHz));
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  for (const double hz : FrequencyLabels) axis->append(QString::number(hz), std::log2(hz));
  return axis;
}

// One series per ear; points without a value break the line.
struct Curve {
  std::array<std::vector<QPointF>, 2> points;
};

void AddPoint(Curve& curve, std::size_t ear, double x, const Figure& y) {
  if (y.value) curve.points[ear].emplace_back(x, *y.value);
}

QChart* Chart(const QString& title, const Curve& curve, QAbstractAxis* x, const QString& yTitle) {
  auto* chart = new QChart;
  chart->setTitle(title);
  chart->setBackgroundRoundness(0);
  chart->legend()->setAlignment(Qt::AlignBottom);
  double low = 1e9, high = -1e9;
  for (const auto& ear : curve.points) {
    for (const QPointF& p : ear) {
      low = std::min(low, p.y());
      high = std::max(high, p.y());
    }
  }
  if (low > high) low = high = 0.0;
  low = std::floor(low / 10.0) * 10.0 - 10.0;
  high = std::ceil(high / 10.0) * 10.0 + 10.0;
  auto* y = MakeAxis(yTitle, low, high, high - low <= 60.0 ? 5.0 : 10.0);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  for (std::size_t e = 0; e < 2; ++e) {
    if (curve.points[e].empty()) continue;
    auto* series = new QLineSeries;
    series->setName(EarName(BothEars[e]));
    series->setPen(QPen(ui::EarColour(BothEars[e]), 2.0));
    series->append(QList<QPointF>(curve.points[e].begin(), curve.points[e].end()));
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
  }
  return chart;
}

// The chosen ears that were measured.
template <typename Each>
void ForEachMeasuredEar(const TestReport& report, Each each) {
  for (std::size_t e = 0; e < 2; ++e) {
    if (report.ears[e] && report.ears[e]->failure.empty()) each(e, *report.ears[e]);
  }
}

QString Shown(const Figure& figure, const std::string& unit) {
  if (!figure.value) return QString::fromStdString(figure.note);
  return QString::number(*figure.value, 'f', 1) + " " + QString::fromStdString(unit);
}

QGraphicsSimpleTextItem* Text(QGraphicsScene& scene, const QString& text, double x, double y, double scale = 1.0,
                              bool bold = false) {
  auto* item = scene.addSimpleText(text);
  QFont font = item->font();
  font.setPointSizeF(font.pointSizeF() * scale);
  font.setBold(bold);
  item->setFont(font);
  item->setPos(x, y);
  return item;
}

void Header(QGraphicsScene& scene, const TestReport& report) {
  Text(scene, "Hearing-aid test box", Margin, Margin - 10.0, 2.0, true);
  const QString fitting = report.fitting.empty() ? QString("as programmed") : QString::fromStdString(report.fitting);
  Text(scene,
       QString("Device: %1    Fitting: %2    Date: %3    Test signal: %4 s")
           .arg(QString::fromStdString(report.device), fitting, QString::fromStdString(report.date))
           .arg(report.signalSeconds, 0, 'f', 1),
       Margin, Margin + 40.0, 1.1);
  Text(scene, "Coupler figures after ANSI S3.22-2014, measured from the recorded sound. HFA: mean of 1000, 1600, 2500 Hz.",
       Margin, Margin + 65.0);
}

void Charts(QGraphicsScene& scene, const TestReport& report) {
  Curve ospl90, response, io, envelope;
  ForEachMeasuredEar(report, [&](std::size_t e, const EarSheet& ear) {
    for (const CurvePoint& p : ear.ospl90) AddPoint(ospl90, e, std::log2(p.frequencyHz), p.outputDbSpl);
    for (const CurvePoint& p : ear.response60) AddPoint(response, e, std::log2(p.frequencyHz), testbox::GainOf(p));
    const auto at2000 = std::find(testbox::IoFrequencies.begin(), testbox::IoFrequencies.end(), testbox::StepFrequencyHz);
    for (const CurvePoint& p : ear.io[static_cast<std::size_t>(at2000 - testbox::IoFrequencies.begin())]) {
      AddPoint(io, e, p.inputDbSpl, p.outputDbSpl);
    }
    for (std::size_t i = 0; i < ear.envelope.dbSpl.size(); ++i) {
      AddPoint(envelope, e, i * ear.envelope.intervalMs, Figure::Of(ear.envelope.dbSpl[i]));
    }
  });
  double envelopeMs = 0.0;
  for (const auto& ear : envelope.points) envelopeMs = std::max(envelopeMs, ear.empty() ? 0.0 : ear.back().x());
  const std::array<QChart*, 4> charts = {
      Chart(QString("OSPL90 (%1 dB SPL in)").arg(testbox::Ospl90InputDbSpl), ospl90, FrequencyAxis(), "output (dB SPL)"),
      Chart(QString("Response at %1 dB SPL in").arg(testbox::ResponseInputDbSpl), response, FrequencyAxis(), "gain (dB)"),
      Chart(QString("Input-output at %1 Hz").arg(testbox::StepFrequencyHz), io,
            MakeAxis("input (dB SPL)", testbox::IoLowestDbSpl, testbox::IoHighestDbSpl, testbox::IoStepDb), "output (dB SPL)"),
      Chart(QString("Attack and release at %1 Hz (%2 → %3 → %2 dB SPL)")
                .arg(testbox::StepFrequencyHz)
                .arg(testbox::StepLowDbSpl)
                .arg(testbox::StepHighDbSpl),
            envelope,
            MakeAxis("time (ms)", 0.0, std::max(envelopeMs, 1.0), 500.0), "output (dB SPL)")};
  const double width = (TestBoxSheetSize.width() - 2.0 * Margin) / 2.0;
  for (std::size_t i = 0; i < charts.size(); ++i) {
    charts[i]->setGeometry(QRectF(Margin + (i % 2) * width, HeaderHeight + (i / 2) * ChartHeight, width, ChartHeight));
    scene.addItem(charts[i]);
  }
}

void Table(QGraphicsScene& scene, const TestReport& report) {
  const double top = HeaderHeight + 2.0 * ChartHeight + 20.0;
  const std::array<double, 3> columns = {Margin, Margin + 420.0, Margin + 800.0};
  Text(scene, "Figure", columns[0], top, 1.1, true);
  Text(scene, ui::EarTitle(Ear::Left), columns[1], top, 1.1, true);
  Text(scene, ui::EarTitle(Ear::Right), columns[2], top, 1.1, true);
  const std::vector<testbox::SheetFigure>& rows = testbox::SheetFigures();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const double y = top + (r + 1) * RowHeight;
    Text(scene, QString::fromStdString(rows[r].label), columns[0], y);
    for (std::size_t e = 0; e < 2; ++e) {
      const auto& ear = report.ears[e];
      const QString value = !ear ? QString("not measured")
                            : !ear->failure.empty() ? (r == 0 ? QString::fromStdString(ear->failure) : QString())
                                                    : Shown(rows[r].In(*ear), rows[r].unit);
      Text(scene, value, columns[1 + e], y)->setBrush(ui::EarColour(BothEars[e]));
    }
  }
}

}  // namespace

std::unique_ptr<QGraphicsScene> TestBoxSheet(const TestReport& report) {
  auto scene = std::make_unique<QGraphicsScene>(0, 0, TestBoxSheetSize.width(), TestBoxSheetSize.height());
  scene->setBackgroundBrush(Qt::white);
  Header(*scene, report);
  Charts(*scene, report);
  Table(*scene, report);
  return scene;
}

}  // namespace varnholt::plot
