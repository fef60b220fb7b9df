// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/audiogram_painting.h"

#include <QPainterPath>

#include "fitting/audiogram_edit.h"

namespace varnholt::fitting_window {

namespace {

// A little room beyond 125 and 8000 Hz, so the end markers are whole.
constexpr double LowestShownHz = 100.0, HighestShownHz = 10000.0;
constexpr double MarkerRadius = 6.0;

}  // namespace

void PaintMarker(QPainter& painter, Ear ear, QPointF at) {
  if (ear == Ear::Right) {
    painter.setBrush(Qt::white);
    painter.drawEllipse(at, MarkerRadius, MarkerRadius);
  } else {
    painter.drawLine(at + QPointF(-MarkerRadius, -MarkerRadius), at + QPointF(MarkerRadius, MarkerRadius));
    painter.drawLine(at + QPointF(-MarkerRadius, MarkerRadius), at + QPointF(MarkerRadius, -MarkerRadius));
  }
}

namespace {

void PaintEar(QPainter& painter, const PlotFrame& frame, Ear ear, const fitting::EarThresholds& points) {
  painter.setPen(QPen(EarColour(ear), 2.0));
  painter.setBrush(Qt::NoBrush);
  if (points.size() > 1) {
    QPainterPath path(frame.At(points.front().frequencyHz, points.front().thresholdDbHl));
    for (const auto& point : points) path.lineTo(frame.At(point.frequencyHz, point.thresholdDbHl));
    painter.drawPath(path);
  }
  for (const auto& point : points) PaintMarker(painter, ear, frame.At(point.frequencyHz, point.thresholdDbHl));
}

}  // namespace

QColor EarColour(Ear ear) { return ear == Ear::Right ? RightEarColour : LeftEarColour; }

PlotFrame AudiogramFrame(const QRectF& bounds, const QFont& font) {
  return PlotFrame(bounds, {.lowHz = LowestShownHz,
                            .highHz = HighestShownHz,
                            .topValue = fitting::LowestThresholdDbHl,
                            .bottomValue = fitting::HighestThresholdDbHl,
                            .valueStep = 10.0,
                            .frequencyTitle = "frequency (Hz)",
                            .valueTitle = "hearing level (dB HL)"},
                   font);
}

void PaintAudiogram(QPainter& painter, const QRectF& bounds, const fitting::Audiogram& audiogram,
                    const std::optional<AudiogramCursor>& cursor) {
  const PlotFrame frame = AudiogramFrame(bounds, painter.font());
  frame.Paint(painter, "Audiogram: right ear O, left ear X");
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipRect(frame.Area().adjusted(-MarkerRadius - 2, -MarkerRadius - 2, MarkerRadius + 2, MarkerRadius + 2));
  PaintEar(painter, frame, Ear::Left, audiogram.left);
  PaintEar(painter, frame, Ear::Right, audiogram.right);
  if (cursor) {
    const double x = frame.XOf(cursor->frequencyHz);
    painter.setPen(QPen(EarColour(cursor->ear), 1.0, Qt::DashLine));
    painter.drawLine(QPointF(x, frame.Area().top()), QPointF(x, frame.Area().bottom()));
    if (const auto threshold = fitting::ThresholdAt(audiogram.Of(cursor->ear), cursor->frequencyHz)) {
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(QRectF(frame.At(cursor->frequencyHz, *threshold) - QPointF(MarkerRadius + 3, MarkerRadius + 3),
                              QSizeF(2 * MarkerRadius + 6, 2 * MarkerRadius + 6)));
    }
  }
  painter.restore();
}

}  // namespace varnholt::fitting_window
