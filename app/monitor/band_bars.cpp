// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/monitor/band_bars.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "app/monitor/monitor_colours.h"
#include "protocol/dsp_protocol.h"
#include "tables/table_layout.h"

namespace varnholt::monitor {

namespace {

constexpr double LeftMargin = 64, RightMargin = 12, TopMargin = 28, BottomMargin = 44;
constexpr double BarFill = 0.8;  // of a band's width

QString KiloHertz(int band) {
  return QString::number(BandFrequency(band, SampleRate) / 1000.0, 'g', 3);
}

}  // namespace

BandBars::BandBars(const BarScale& scale, std::vector<BarKind> kinds, QWidget* parent)
    : QWidget(parent), scale_(scale), kinds_(std::move(kinds)) {
  Values none;
  none.fill(std::numeric_limits<float>::quiet_NaN());
  values_.assign(kinds_.size(), none);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void BandBars::SetValues(std::size_t kind, const Values& values) {
  if (std::memcmp(values_[kind].data(), values.data(), sizeof(Values)) == 0) return;
  values_[kind] = values;
  update();
}

void BandBars::SetBand(int band) {
  band = std::clamp(band, 1, BandCount);
  if (band == band_) return;
  band_ = band;
  update();
}

void BandBars::Choose(int band) {
  band = std::clamp(band, 1, BandCount);
  if (band == band_) return;
  SetBand(band);
  emit BandChosen(band_);
}

QSize BandBars::sizeHint() const { return {640, 220}; }
QSize BandBars::minimumSizeHint() const { return {420, 150}; }

QRectF BandBars::PlotArea() const {
  return QRectF(LeftMargin, TopMargin, width() - LeftMargin - RightMargin, height() - TopMargin - BottomMargin);
}

double BandBars::YOf(double value, const QRectF& area) const {
  const double clamped = std::clamp(value, scale_.low, scale_.high);
  return area.bottom() - (clamped - scale_.low) / (scale_.high - scale_.low) * area.height();
}

// Everything but the bars: it changes only with the size and the band.
void BandBars::DrawScale(QPainter& painter, const QRectF& area) const {
  painter.fillRect(rect(), Qt::white);
  const double bandWidth = area.width() / BandCount;
  const QFontMetricsF metrics(font());
  painter.fillRect(QRectF(area.left() + (band_ - 1) * bandWidth, area.top(), bandWidth, area.height()),
                   colours::ChosenBand);
  for (double tick = std::ceil(scale_.low / scale_.tick) * scale_.tick; tick <= scale_.high + 1e-9;
       tick += scale_.tick) {
    const double y = YOf(tick, area);
    painter.setPen(colours::Grid);
    painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, y - metrics.height() / 2, LeftMargin - 6, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(tick));
  }
  painter.save();
  painter.translate(metrics.height() / 2 + 2, area.center().y());
  painter.rotate(-90);
  painter.drawText(QRectF(-area.height() / 2, -metrics.height() / 2, area.height(), metrics.height()),
                   Qt::AlignCenter, scale_.title);
  painter.restore();
  for (int band = 1; band <= BandCount; ++band) {
    painter.drawText(QRectF(area.left() + (band - 1) * bandWidth, area.bottom() + 2, bandWidth, metrics.height()),
                     Qt::AlignCenter, KiloHertz(band));
  }
  painter.drawText(QRectF(area.left(), area.bottom() + metrics.height() + 2, area.width(), metrics.height()),
                   Qt::AlignCenter, "band centre frequency (kHz)");
  // The legend, top right.
  double x = area.right();
  for (auto kind = kinds_.rbegin(); kind != kinds_.rend(); ++kind) {
    const double textWidth = metrics.horizontalAdvance(kind->name);
    x -= textWidth;
    painter.drawText(QRectF(x, 4, textWidth, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, kind->name);
    x -= metrics.height() + 4;
    painter.fillRect(QRectF(x, 4 + 2, metrics.height() - 4, metrics.height() - 4), kind->colour);
    x -= 16;
  }
}

void BandBars::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF area = PlotArea();
  if (area.width() <= 0 || area.height() <= 0) return painter.fillRect(rect(), Qt::white);
  if (scalePicture_.size() != size() * devicePixelRatioF() || scaleBand_ != band_) {
    scalePicture_ = QPixmap(size() * devicePixelRatioF());
    scalePicture_.setDevicePixelRatio(devicePixelRatioF());
    QPainter onPicture(&scalePicture_);
    onPicture.setFont(font());
    DrawScale(onPicture, area);
    scaleBand_ = band_;
  }
  painter.drawPixmap(0, 0, scalePicture_);

  const double bandWidth = area.width() / BandCount;
  const double baseY = YOf(scale_.base, area);
  const double barWidth = bandWidth * BarFill / static_cast<double>(kinds_.size());
  for (int band = 1; band <= BandCount; ++band) {
    const double left = area.left() + (band - 1) * bandWidth + bandWidth * (1.0 - BarFill) / 2;
    for (std::size_t kind = 0; kind < kinds_.size(); ++kind) {
      const float value = values_[kind][static_cast<std::size_t>(band - 1)];
      if (std::isnan(value)) continue;
      const double y = YOf(value, area);
      painter.fillRect(QRectF(QPointF(left + kind * barWidth, std::min(y, baseY)),
                              QPointF(left + (kind + 1) * barWidth, std::max(y, baseY))),
                       kinds_[kind].colour);
    }
  }
  painter.setPen(Qt::black);
  painter.drawLine(QPointF(area.left(), baseY), QPointF(area.right(), baseY));
  painter.drawRect(area);
  if (hasFocus()) {
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(QRectF(area.left() + (band_ - 1) * bandWidth + 1, area.top() + 1, bandWidth - 2, area.height() - 2));
  }
}

void BandBars::mousePressEvent(QMouseEvent* event) {
  const QRectF area = PlotArea();
  if (event->button() != Qt::LeftButton || area.width() <= 0) return QWidget::mousePressEvent(event);
  const double x = event->position().x();
  if (x < area.left() || x >= area.right()) return;
  Choose(1 + static_cast<int>((x - area.left()) / (area.width() / BandCount)));
}

void BandBars::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left: return Choose(band_ - 1);
    case Qt::Key_Right: return Choose(band_ + 1);
    case Qt::Key_Home: return Choose(1);
    case Qt::Key_End: return Choose(BandCount);
    default: return QWidget::keyPressEvent(event);
  }
}

}  // namespace varnholt::monitor
