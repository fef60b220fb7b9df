// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/gain_chart_painting.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/ears/ear_style.h"
#include "app/fitting/plot_frame.h"
#include "fitting/target_matching.h"
#include "tables/level_limits.h"

namespace varnholt::fitting_window {

namespace {

// The band axis: half an octave below the lowest band to a little above the board's top.
constexpr double LowestShownHz = 500.0, HighestShownHz = 13000.0;
constexpr double LegendShare = 0.3;
constexpr double MarkerRadius = 4.5;
// Soft, medium, loud, then further levels.
const std::array<QColor, 4> LevelColours = {QColor(0, 140, 60), QColor(220, 120, 0), QColor(130, 40, 170),
                                            QColor(90, 90, 90)};

const QColor MaxOutputColour(170, 0, 0);

QColor LevelColour(std::size_t index) { return LevelColours[std::min(index, LevelColours.size() - 1)]; }

// The value range: -10 to 50 dB, widened to whole tens to show every figure.
std::pair<double, double> GainRange(const std::vector<fitting::LevelGainFigure>& levels) {
  double low = -10.0, high = 50.0;
  for (const auto& level : levels) {
    for (const auto& band : level.bands) {
      for (const double gain : {band.measuredGainDb, band.targetGainDb.value_or(band.measuredGainDb)}) {
        if (!std::isfinite(gain)) continue;
        low = std::min(low, std::floor(gain / 10.0) * 10.0);
        high = std::max(high, std::ceil(gain / 10.0) * 10.0);
      }
    }
  }
  return {low, high};
}

void PaintLevel(QPainter& painter, const PlotFrame& frame, const fitting::LevelGainFigure& level, QColor colour) {
  painter.setPen(QPen(colour, 2.0));
  painter.setBrush(Qt::NoBrush);
  std::vector<std::optional<QPointF>> measured;
  for (const auto& band : level.bands) {
    // A silent band breaks the line.
    if (std::isfinite(band.measuredGainDb)) {
      measured.push_back(frame.At(band.frequencyHz, band.measuredGainDb));
    } else {
      measured.push_back(std::nullopt);
    }
  }
  const QPainterPath line = BrokenLine(measured);
  painter.drawPath(line);
  painter.setPen(QPen(colour, 1.5));
  for (const auto& band : level.bands) {
    if (!band.targetGainDb) continue;
    const QPointF at = frame.At(band.frequencyHz, *band.targetGainDb);
    QPolygonF diamond({at + QPointF(0, -MarkerRadius), at + QPointF(MarkerRadius, 0), at + QPointF(0, MarkerRadius),
                       at + QPointF(-MarkerRadius, 0)});
    // A target beyond the board is filled.
    painter.setBrush(band.targetReach == fitting::Reach::Within ? QBrush(Qt::NoBrush) : QBrush(colour));
    painter.drawPolygon(diamond);
  }
  painter.setBrush(Qt::NoBrush);
}

// The limits: the gain rows' ceiling, and for the loudest level the gain that
// brings each band to its Max Output (a target above it would go past it).
void PaintLimits(QPainter& painter, const PlotFrame& frame, const std::vector<fitting::LevelGainFigure>& levels) {
  painter.setPen(QPen(Qt::gray, 1.2, Qt::DashLine));
  painter.drawLine(frame.At(LowestShownHz, HighestGainDb), frame.At(HighestShownHz, HighestGainDb));
  if (levels.empty()) return;
  painter.setPen(QPen(MaxOutputColour, 1.6, Qt::DashDotLine));
  std::vector<std::optional<QPointF>> limits;
  for (const auto& band : levels.back().bands) {
    if (band.maxOutputGainDb && std::isfinite(*band.maxOutputGainDb)) {
      limits.push_back(frame.At(band.frequencyHz, *band.maxOutputGainDb));
    } else {
      limits.push_back(std::nullopt);
    }
  }
  const QPainterPath line = BrokenLine(limits);
  painter.drawPath(line);
}

}  // namespace

QString RmsText(const fitting::LevelGainFigure& level) {
  const QString rms = level.rmsDifferenceDb ? QString("%1 dB RMS").arg(*level.rmsDifferenceDb, 0, 'f', 1)
                                            : QString("no targets");
  return QString("%1 dB SPL: %2").arg(level.speechDbSpl, 0, 'f', 0).arg(rms);
}

void PaintGainChart(QPainter& painter, const QRectF& bounds, Ear ear,
                    const std::vector<fitting::LevelGainFigure>& levels, const QString& note) {
  const QRectF chart(bounds.topLeft(), QSizeF(bounds.width() * (1.0 - LegendShare), bounds.height()));
  const QRectF legend(chart.topRight(), bounds.bottomRight());
  const auto [low, high] = GainRange(levels);
  const PlotFrame frame(chart, {.lowHz = LowestShownHz,
                                .highHz = HighestShownHz,
                                .topValue = high,
                                .bottomValue = low,
                                .valueStep = 10.0,
                                .frequencyTitle = "band frequency (Hz)",
                                .valueTitle = "gain (dB)"},
                        painter.font());
  frame.Paint(painter, ui::EarTitle(ear) + ": gain for speech");
  painter.save();
  painter.fillRect(legend, Qt::white);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipRect(frame.Area());
  PaintLimits(painter, frame, levels);
  for (std::size_t i = 0; i < levels.size(); ++i) PaintLevel(painter, frame, levels[i], LevelColour(i));
  painter.setClipping(false);

  const double line = QFontMetricsF(painter.font()).height();
  double y = frame.Area().top();
  painter.setPen(Qt::black);
  painter.drawText(QRectF(legend.left() + 8, y, legend.width() - 8, line), Qt::AlignLeft | Qt::AlignVCenter,
                   "line measured, ◇ target (◆ beyond)");
  y += line * 1.2;
  const auto limitKey = [&](const QPen& pen, const QString& text) {
    painter.setPen(pen);
    painter.drawLine(QPointF(legend.left() + 8, y + line / 2), QPointF(legend.left() + 28, y + line / 2));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(legend.left() + 34, y, legend.width() - 34, line), Qt::AlignLeft | Qt::AlignVCenter, text);
    y += line * 1.2;
  };
  limitKey(QPen(Qt::gray, 1.2, Qt::DashLine), QString("%1 dB gain ceiling").arg(HighestGainDb));
  if (!levels.empty() && levels.back().bands.front().maxOutputGainDb) {
    limitKey(QPen(MaxOutputColour, 1.6, Qt::DashDotLine),
             QString("Max Output at %1 dB SPL").arg(levels.back().speechDbSpl, 0, 'f', 0));
  }
  y += line * 0.3;
  painter.drawText(QRectF(legend.left() + 8, y, legend.width() - 8, line), Qt::AlignLeft | Qt::AlignVCenter,
                   QString("RMS difference, bands 1-%1:").arg(fitting::JudgedBandCount));
  y += line * 1.2;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    painter.setPen(QPen(LevelColour(i), 2.0));
    painter.drawLine(QPointF(legend.left() + 8, y + line / 2), QPointF(legend.left() + 28, y + line / 2));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(legend.left() + 34, y, legend.width() - 34, line), Qt::AlignLeft | Qt::AlignVCenter,
                     RmsText(levels[i]));
    y += line * 1.2;
  }
  if (!note.isEmpty()) {
    painter.setPen(Qt::darkGray);
    painter.drawText(frame.Area(), Qt::AlignCenter, note);
  }
  painter.restore();
}

}  // namespace varnholt::fitting_window
