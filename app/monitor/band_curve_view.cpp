// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/monitor/band_curve_view.h"

#include <QPen>
#include <algorithm>

#include "app/monitor/monitor_colours.h"
#include "app/plot/band_curve_chart.h"
#include "board/engine/compressor_engine.h"
#include "tables/table_layout.h"

namespace varnholt::monitor {

namespace {

constexpr double HighestOutputDbSpl = 140.0;
constexpr double ChosenPenWidth = 3.5;
constexpr double OtherPenWidth = 1.0;
constexpr double PointSize = 16.0;
constexpr double FontScale = 1.4;  // readable from across a desk

QFont Scaled(QFont font, double scale) {
  font.setPointSizeF(font.pointSizeF() * scale);
  return font;
}

QValueAxis* LevelAxis(const QString& title, double high) {
  auto* axis = new QValueAxis;
  axis->setTitleFont(Scaled(axis->titleFont(), FontScale));
  axis->setLabelsFont(Scaled(axis->labelsFont(), FontScale));
  axis->setTitleText(title);
  axis->setRange(0.0, high);
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0.0);
  axis->setTickInterval(20.0);
  axis->setLabelFormat("%g");
  return axis;
}

}  // namespace

BandCurveView::BandCurveView(Ear ear, QWidget* parent)
    : QChartView(parent), ear_(ear), chart_(new QChart), point_(new QScatterSeries) {
  chart_->setBackgroundRoundness(0);
  chart_->setTitleFont(Scaled(chart_->titleFont(), FontScale));
  chart_->legend()->hide();
  x_ = LevelAxis("input (dB SPL)", plot::HighestInputDbSpl);
  y_ = LevelAxis("output (dB SPL)", HighestOutputDbSpl);
  chart_->addAxis(x_, Qt::AlignBottom);
  chart_->addAxis(y_, Qt::AlignLeft);
  point_->setName("now");
  point_->setMarkerShape(QScatterSeries::MarkerShapeCircle);
  point_->setMarkerSize(PointSize);
  point_->setColor(colours::Input);
  point_->setBorderColor(Qt::black);
  chart_->addSeries(point_);
  point_->attachAxis(x_);
  point_->attachAxis(y_);
  setChart(chart_);
  setRenderHint(QPainter::Antialiasing);
  setFocusPolicy(Qt::NoFocus);
  viewport()->setFocusPolicy(Qt::NoFocus);
  UpdateTitle();
}

void BandCurveView::SetCurves(const std::optional<ProgrammedCurves>& curves) {
  for (QLineSeries*& curve : curves_) {
    if (curve == nullptr) continue;
    chart_->removeSeries(curve);
    delete curve;
    curve = nullptr;
  }
  if (curves) {
    for (int band = 1; band <= BandCount; ++band) {
      curves_[band - 1] = plot::AddBandCurve(*chart_, *x_, *y_, plot::CurvePoints(curves->Factors(ear_, band)),
                                             colours::OtherBands,
                                             QString("%1 Hz").arg(BandFrequency(band, board::SampleRate)));
    }
  }
  const int band = band_;
  band_ = 0;
  SetBand(band);
}

// Series are drawn in the order they were added.
void BandCurveView::Raise(QAbstractSeries* series) {
  chart_->removeSeries(series);
  chart_->addSeries(series);
  series->attachAxis(x_);
  series->attachAxis(y_);
}

void BandCurveView::SetBand(int band) {
  if (band == band_) return;
  if (band_ >= 1 && curves_[band_ - 1] != nullptr) curves_[band_ - 1]->setPen(QPen(colours::OtherBands, OtherPenWidth));
  band_ = band;
  if (curves_[band_ - 1] != nullptr) {
    curves_[band_ - 1]->setPen(QPen(colours::Output, ChosenPenWidth));
    Raise(curves_[band_ - 1]);  // over the grey ones
  }
  Raise(point_);
  UpdateTitle();
}

void BandCurveView::SetOperatingPoint(std::optional<QPointF> point) {
  if (!point) {
    if (point_->count() > 0) point_->clear();
    return;
  }
  const QPointF shown(std::clamp(point->x(), x_->min(), x_->max()), std::clamp(point->y(), y_->min(), y_->max()));
  if (point_->count() == 1 && point_->at(0) == shown) return;
  if (point_->count() == 1) {
    point_->replace(0, shown);
  } else {
    point_->clear();
    point_->append(shown);
  }
}

const QLineSeries* BandCurveView::ChosenCurve() const { return curves_[band_ - 1]; }

std::optional<QPointF> BandCurveView::OperatingPoint() const {
  if (point_->count() == 0) return std::nullopt;
  return point_->at(0);
}

void BandCurveView::UpdateTitle() {
  chart_->setTitle(QString("%1 ear, band %2 (%3 Hz): output against input")
                       .arg(ear_ == Ear::Left ? "Left" : "Right")
                       .arg(band_)
                       .arg(BandFrequency(band_, board::SampleRate)));
  setAccessibleName(QString("%1 ear input/output curve, band %2")
                        .arg(ear_ == Ear::Left ? "Left" : "Right")
                        .arg(band_));
}

}  // namespace varnholt::monitor
