// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/audiogram_painting.h"

#include <QPainterPath>

#include "app/ears/ear_style.h"
#include "fitting/audiogram_edit.h"

namespace varnholt::fitting_window {

namespace {

// A little room beyond 125 and 8000 Hz, so the end markers are whole.
constexpr double LowestShownHz = 100.0, HighestShownHz = 10000.0;
constexpr double MarkerRadius = 6.0;
// One octave as wide as 20 dB is tall, as audiograms are drawn.
constexpr double DbPerOctave = 20.0;

using fitting::HearingMeasure;

// Outwards: the right ear's side of the chart is drawn on the left.
double Outwards(Ear ear) { return ear == Ear::Right ? -1.0 : 1.0; }

// Bone conduction and UCLs sit beside the frequency, on the ear's own side.
QPointF Beside(Ear ear, HearingMeasure measure) {
  return measure == HearingMeasure::Air ? QPointF() : QPointF(Outwards(ear) * 1.6 * MarkerRadius, 0.0);
}

}  // namespace

void PaintMarker(QPainter& painter, Ear ear, fitting::HearingMeasure measure, QPointF at) {
  using fitting::HearingMeasure;
  const double r = MarkerRadius;
  switch (measure) {
    case HearingMeasure::Air:
      if (ear == Ear::Right) {
        painter.setBrush(Qt::white);
        painter.drawEllipse(at, r, r);
        painter.setBrush(Qt::NoBrush);
      } else {
        painter.drawLine(at + QPointF(-r, -r), at + QPointF(r, r));
        painter.drawLine(at + QPointF(-r, r), at + QPointF(r, -r));
      }
      return;
    case HearingMeasure::Bone: {
      const double tip = Outwards(ear) * r;  // "<" for the right ear, ">" for the left
      painter.drawPolyline(QPolygonF({at + QPointF(-tip, -r), at + QPointF(tip, 0), at + QPointF(-tip, r)}));
      return;
    }
    case HearingMeasure::Ucl:
      painter.drawText(QRectF(at - QPointF(r, r), QSizeF(2 * r, 2 * r)), Qt::AlignCenter, "U");
      return;
  }
}

namespace {

// A no response: an arrow from the symbol, down and outwards.
void PaintNoResponse(QPainter& painter, Ear ear, QPointF at) {
  const QPointF from = at + QPointF(Outwards(ear) * MarkerRadius * 0.7, MarkerRadius * 0.7);
  const QPointF to = from + QPointF(Outwards(ear) * MarkerRadius * 1.6, MarkerRadius * 1.6);
  painter.drawLine(from, to);
  painter.drawLine(to, to + QPointF(-Outwards(ear) * MarkerRadius * 0.9, 0));
  painter.drawLine(to, to + QPointF(0, -MarkerRadius * 0.9));
}

// Air thresholds joined, a no response breaking the line.
void PaintAirLine(QPainter& painter, const PlotFrame& frame, Ear ear, const fitting::EarThresholds& points) {
  painter.setPen(QPen(ui::EarColour(ear), 2.0));
  painter.setBrush(Qt::NoBrush);
  std::vector<std::optional<QPointF>> responses;
  for (const auto& point : points) {
    if (point.noResponse) {
      responses.push_back(std::nullopt);
    } else {
      responses.push_back(frame.At(point.frequencyHz, point.thresholdDbHl));
    }
  }
  const QPainterPath path = BrokenLine(responses);
  painter.drawPath(path);
}

void PaintMarkers(QPainter& painter, const PlotFrame& frame, Ear ear, HearingMeasure measure,
                  const fitting::EarThresholds& points) {
  painter.setPen(QPen(ui::EarColour(ear), measure == HearingMeasure::Air ? 2.0 : 1.6));
  painter.setBrush(Qt::NoBrush);
  for (const auto& point : points) {
    const QPointF at = frame.At(point.frequencyHz, point.thresholdDbHl) + Beside(ear, measure);
    PaintMarker(painter, ear, measure, at);
    if (point.noResponse) PaintNoResponse(painter, ear, at);
  }
}

void PaintMaxOutput(QPainter& painter, const PlotFrame& frame, Ear ear, const fitting::EarThresholds& points) {
  if (points.empty()) return;
  painter.setPen(QPen(ui::EarColour(ear), 1.4, Qt::DashLine));
  QPainterPath path(frame.At(points.front().frequencyHz, points.front().thresholdDbHl));
  for (const auto& point : points) path.lineTo(frame.At(point.frequencyHz, point.thresholdDbHl));
  painter.drawPath(path);
}

}  // namespace

PlotFrame AudiogramFrame(const QRectF& bounds, const QFont& font) {
  return PlotFrame(bounds, {.lowHz = LowestShownHz,
                            .highHz = HighestShownHz,
                            .topValue = fitting::LowestThresholdDbHl,
                            .bottomValue = fitting::HighestThresholdDbHl,
                            .valueStep = 10.0,
                            .valuePerOctave = DbPerOctave,
                            .frequencyTitle = "frequency (Hz)",
                            .valueTitle = "hearing level (dB HL)"},
                   font);
}

void PaintAudiogram(QPainter& painter, const QRectF& bounds, const fitting::Audiogram& audiogram,
                    const fitting::MaxOutputLevels& maxOutput, const std::optional<AudiogramCursor>& cursor) {
  const PlotFrame frame = AudiogramFrame(bounds, painter.font());
  frame.Paint(painter, "O X air, < > bone, U UCL, - - MPO");
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipRect(frame.Area().adjusted(-3 * MarkerRadius, -MarkerRadius - 2, 3 * MarkerRadius, 3 * MarkerRadius));
  // The lines under every symbol, and the right ear's symbols before the
  // left's: a cross at the threshold of a circle is drawn over it, inside it.
  for (Ear ear : {Ear::Right, Ear::Left}) {
    PaintMaxOutput(painter, frame, ear, maxOutput[EarIndex(ear)]);
    PaintAirLine(painter, frame, ear, audiogram.Of(ear));
  }
  for (Ear ear : {Ear::Right, Ear::Left}) {
    for (HearingMeasure measure : fitting::AllMeasures) PaintMarkers(painter, frame, ear, measure, audiogram.Of(ear, measure));
  }
  if (cursor) {
    const double x = frame.XOf(cursor->frequencyHz);
    painter.setPen(QPen(ui::EarColour(cursor->ear), 1.0, Qt::DashLine));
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
