// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/monitor/band_curve_view.h"

#include <QGraphicsLayout>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/charts/band_curve_chart.h"
#include "app/ears/ear_style.h"
#include "app/monitor/monitor_colours.h"
#include "protocol/dsp_protocol.h"
#include "tables/table_layout.h"

namespace varnholt::monitor {

namespace {

constexpr double HighestOutputDbSpl = 140.0;
constexpr double ChosenPenWidth = 3.5;
constexpr double OtherPenWidth = 1.0;
constexpr double PointSize = 16.0;
constexpr double FontScale = 1.4;  // readable from across a desk

// Changes the copy it was passed. It needs a font sized in points, because pointSizeF() gives -1
// for one sized in pixels.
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
  // With dynamic ticks the labels sit at the anchor plus multiples of the interval: a high of 140
  // gives 0, 20, 40 and so on up to 140.
  axis->setTickAnchor(0.0);
  axis->setTickInterval(20.0);
  axis->setLabelFormat("%g");
  return axis;
}

// The curve as the board plays it: a gain that is not a finite number counts
// as 0, so the band is silent (drawn along the bottom).
std::vector<QPointF> PlayedCurve(const fitting::BandFactors& factors) {
  std::vector<QPointF> points = charts::CurvePoints(factors);
  for (QPointF& point : points) {
    // NaN and plus infinity both become minus infinity, which is silence in decibels; x keeps the
    // input level.
    if (!std::isfinite(point.y())) point.setY(-std::numeric_limits<double>::infinity());
  }
  return points;
}

}  // namespace

BandCurveView::BandCurveView(Ear ear, QWidget* parent)
    : QWidget(parent), ear_(ear), chart_(new QChart), anchor_(new QLineSeries) {
  chart_->setBackgroundRoundness(0);
  chart_->setTitleFont(Scaled(chart_->titleFont(), FontScale));
  chart_->legend()->hide();
  x_ = LevelAxis("input (dB SPL)", charts::HighestInputDbSpl);
  y_ = LevelAxis("output (dB SPL)", HighestOutputDbSpl);
  chart_->addAxis(x_, Qt::AlignBottom);
  chart_->addAxis(y_, Qt::AlignLeft);
  // This series stays on the chart when the board has no curves, so PointRect() has something
  // bound to both axes to map through.
  chart_->addSeries(anchor_);
  anchor_->attachAxis(x_);
  anchor_->attachAxis(y_);
  // The scene takes ownership of the chart, so nothing here deletes chart_.
  scene_.addItem(chart_);
  // Qt does not clear the background before painting; paintEvent() must therefore cover the whole
  // widget, which the white-filled picture does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  UpdateTitle();
}

void BandCurveView::SetCurves(const std::optional<ProgrammedCurves>& curves) {
  for (QLineSeries*& curve : curves_) {
    if (curve == nullptr) continue;
    // removeSeries() hands ownership back to the caller, so the series must be deleted here. The
    // loop variable is a reference, so clearing it empties the slot that SetBand() tests for null.
    chart_->removeSeries(curve);
    delete curve;
    curve = nullptr;
  }
  if (curves) {
    for (int band = 1; band <= BandCount; ++band) {
      curves_[band - 1] = charts::AddBandCurve(*chart_, *x_, *y_, PlayedCurve(curves->Factors(ear_, band)),
                                             colours::OtherBands,
                                             QString("%1 Hz").arg(BandFrequency(band, SampleRate)));
      curves_[band - 1]->setPen(QPen(colours::OtherBands, OtherPenWidth));
    }
  }
  const int band = band_;
  // SetBand() returns at once when the band is unchanged. With band 5 chosen, setting 0 first
  // makes SetBand(5) run in full, so the new curve gets its colour and the chart is redrawn.
  band_ = 0;
  SetBand(band);
}

// Series are drawn in the order they were added.
void BandCurveView::Raise(QAbstractSeries* series) {
  // Removing and adding again puts the series last, on top of the others. Removal also detaches it
  // from its axes, so both must be attached again.
  chart_->removeSeries(series);
  chart_->addSeries(series);
  series->attachAxis(x_);
  series->attachAxis(y_);
}

void BandCurveView::SetBand(int band) {
  if (band == band_) return;
  // band_ is 0 when SetCurves() calls, and then there is no earlier curve to turn grey.
  if (band_ >= 1 && curves_[band_ - 1] != nullptr) curves_[band_ - 1]->setPen(QPen(colours::OtherBands, OtherPenWidth));
  band_ = band;
  if (curves_[band_ - 1] != nullptr) {
    curves_[band_ - 1]->setPen(QPen(colours::Output, ChosenPenWidth));
    Raise(curves_[band_ - 1]);  // over the grey ones
  }
  UpdateTitle();
  Redraw();
}

void BandCurveView::SetOperatingPoint(std::optional<QPointF> point) {
  // A point off the scale is held at its edge: an output of 150 is shown at 140. Clamping before
  // the comparison also means that movement beyond the edge causes no repaint.
  if (point) point = QPointF(std::clamp(point->x(), x_->min(), x_->max()), std::clamp(point->y(), y_->min(), y_->max()));
  if (point == point_) return;
  // The old circle's place must be taken before point_ changes, so that the repaint wipes it as
  // well as drawing the new one.
  const QRectF before = PointRect();
  point_ = point;
  update(before.united(PointRect()).toAlignedRect());
}

const QLineSeries* BandCurveView::ChosenCurve() const { return curves_[band_ - 1]; }

void BandCurveView::UpdateTitle() {
  chart_->setTitle(QString("%1, band %2 (%3 Hz): output against input")
                       .arg(ui::EarTitle(ear_))
                       .arg(band_)
                       .arg(BandFrequency(band_, SampleRate)));
  setAccessibleName(QString("%1 input/output curve, band %2").arg(ui::EarTitle(ear_)).arg(band_));
}

void BandCurveView::Redraw() {
  // Drawing is left to the next paint, so several changes in a row cost one drawing of the chart.
  stale_ = true;
  update();
}

QRectF BandCurveView::PointRect() const {
  // While the picture is stale the chart's layout may be out of date, so no place is given;
  // Redraw() has already asked for a full repaint.
  if (!point_ || stale_) return {};
  const QPointF centre = chart_->mapToPosition(*point_, anchor_);
  // The reach is 16 / 2 + 2 = 10, a square of 20 by 20. The margin of 2 leaves room for the
  // outline, and paintEvent() takes it off again to draw a circle of 16.
  const double reach = PointSize / 2 + 2;
  return QRectF(centre.x() - reach, centre.y() - reach, 2 * reach, 2 * reach);
}

void BandCurveView::resizeEvent(QResizeEvent*) {
  chart_->setGeometry(QRectF(QPointF(0, 0), size()));
  Redraw();
}

void BandCurveView::paintEvent(QPaintEvent*) {
  if (stale_) {
    // The chart's own layout runs on posted events: let it settle first.
    chart_->layout()->activate();
    // The picture is sized in device pixels: 640 by 320 at a ratio of 2 makes 1280 by 640. Setting
    // the ratio on it lets the drawing below use widget coordinates.
    picture_ = QPixmap(size() * devicePixelRatioF());
    picture_.setDevicePixelRatio(devicePixelRatioF());
    picture_.fill(Qt::white);
    QPainter painter(&picture_);
    painter.setRenderHint(QPainter::Antialiasing);
    scene_.render(&painter, QRectF(QPointF(0, 0), size()), QRectF(QPointF(0, 0), size()));
    stale_ = false;
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
  if (point_) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(colours::Input);
    // This has to follow the block above, since PointRect() is empty until stale_ is cleared.
    const QRectF spot = PointRect();
    painter.drawEllipse(spot.adjusted(2, 2, -2, -2));
  }
}

}  // namespace varnholt::monitor
