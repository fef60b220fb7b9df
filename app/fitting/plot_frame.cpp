// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/plot_frame.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "fitting/audiogram_edit.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::fitting_window {

namespace {

constexpr double LabelLines = 1.3;

}  // namespace

PlotFrame::PlotFrame(const QRectF& bounds, const PlotAxes& axes, const QFont& font) : bounds_(bounds), axes_(axes) {
  const QFontMetricsF metrics(font);
  const double line = metrics.height();
  const double left = line * LabelLines + metrics.horizontalAdvance("-120") + line * 0.5;
  const QMarginsF margins(left, line * PlotTitleLines, line, line * (2 * LabelLines + 0.2));
  area_ = bounds.marginsRemoved(margins);
  if (axes.valuePerOctave > 0.0 && area_.width() > 0.0 && area_.height() > 0.0) {
    const double octaves = std::log2(axes.highHz / axes.lowHz);
    const double valueSpan = std::abs(axes.bottomValue - axes.topValue) / axes.valuePerOctave;
    const double scale = std::min(area_.width() / octaves, area_.height() / valueSpan);
    QRectF shaped(0.0, 0.0, octaves * scale, valueSpan * scale);
    shaped.moveCenter(area_.center());
    area_ = shaped;
  }
  outer_ = area_.marginsAdded(margins);
}

double PlotFrame::XOf(double hz) const {
  const double span = std::log(axes_.highHz / axes_.lowHz);
  return area_.left() + area_.width() * std::log(hz / axes_.lowHz) / span;
}

double PlotFrame::YOf(double value) const {
  return area_.top() + area_.height() * (value - axes_.topValue) / (axes_.bottomValue - axes_.topValue);
}

QPointF PlotFrame::At(double hz, double value) const { return {XOf(hz), YOf(value)}; }

QPainterPath BrokenLine(const std::vector<std::optional<QPointF>>& points) {
  QPainterPath path;
  bool drawing = false;
  for (const auto& point : points) {
    if (point && drawing) path.lineTo(*point);
    if (point && !drawing) path.moveTo(*point);
    drawing = point.has_value();
  }
  return path;
}

double PlotFrame::HzAt(double x) const {
  return axes_.lowHz * std::exp((x - area_.left()) / area_.width() * std::log(axes_.highHz / axes_.lowHz));
}

double PlotFrame::ValueAt(double y) const {
  return axes_.topValue + (y - area_.top()) / area_.height() * (axes_.bottomValue - axes_.topValue);
}

void PlotFrame::Paint(QPainter& painter, const QString& title) const {
  painter.save();
  painter.fillRect(bounds_, Qt::white);
  const QFontMetricsF metrics(painter.font());
  const double line = metrics.height();
  const QPen grid(QColor(215, 215, 215), 0);
  const QPen text(Qt::black, 0);

  std::vector<double> labelled(fitting::AudiometricFrequenciesHz.begin(), fitting::AudiometricFrequenciesHz.end());
  labelled.push_back(SampleRate / 2.0);
  // Octaves of 125 Hz are labelled first; the others where they touch no label.
  std::vector<std::pair<double, double>> taken;
  for (const bool octaves : {true, false}) {
    for (const double hz : labelled) {
      if (hz < axes_.lowHz || hz > axes_.highHz) continue;
      const double octave = std::log2(hz / labelled.front());
      if (octaves != (std::abs(octave - std::round(octave)) < 1e-9)) continue;
      const double x = XOf(hz);
      painter.setPen(grid);
      painter.drawLine(QPointF(x, area_.top()), QPointF(x, area_.bottom()));
      const QString label = hz >= 1000.0 ? QString::number(hz / 1000.0) + "k" : QString::number(hz);
      const double half = metrics.horizontalAdvance(label) / 2.0 + line * 0.2;
      const bool touches = std::any_of(taken.begin(), taken.end(),
                                       [&](const auto& span) { return x + half > span.first && x - half < span.second; });
      if (touches) continue;
      taken.emplace_back(x - half, x + half);
      painter.setPen(text);
      painter.drawText(QRectF(x - 40.0, area_.bottom() + 2.0, 80.0, line), Qt::AlignHCenter | Qt::AlignTop, label);
    }
  }
  const double low = std::min(axes_.topValue, axes_.bottomValue), high = std::max(axes_.topValue, axes_.bottomValue);
  for (double value = std::ceil(low / axes_.valueStep) * axes_.valueStep; value <= high + 1e-9;
       value += axes_.valueStep) {
    const double y = YOf(value);
    painter.setPen(value == 0.0 ? QPen(QColor(150, 150, 150), 0) : grid);
    painter.drawLine(QPointF(area_.left(), y), QPointF(area_.right(), y));
    painter.setPen(text);
    painter.drawText(QRectF(area_.left() - 60.0, y - line / 2, 56.0, line), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(value));
  }
  painter.setPen(text);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(area_);
  painter.drawText(QRectF(area_.left(), area_.bottom() + line * LabelLines, area_.width(), line),
                   Qt::AlignHCenter | Qt::AlignTop, axes_.frequencyTitle);
  painter.save();
  painter.translate(outer_.left() + 2.0, area_.center().y());
  painter.rotate(-90.0);
  painter.drawText(QRectF(-area_.height() / 2, 0.0, area_.height(), line), Qt::AlignHCenter | Qt::AlignTop,
                   axes_.valueTitle);
  painter.restore();
  QFont bold = painter.font();
  bold.setBold(true);
  painter.setFont(bold);
  painter.drawText(QRectF(area_.left(), outer_.top(), outer_.right() - area_.left(), line * PlotTitleLines),
                   Qt::AlignLeft | Qt::AlignVCenter, title);
  painter.restore();
}

}  // namespace varnholt::fitting_window
