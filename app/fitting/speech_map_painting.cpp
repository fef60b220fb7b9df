// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/speech_map_painting.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <functional>

#include "app/ears/ear_style.h"
#include "app/fitting/audiogram_painting.h"
#include "app/fitting/plot_frame.h"

namespace varnholt::fitting_window {

namespace {

// A little room beyond the audiogram's 125 Hz and the board's top.
constexpr double LowestShownHz = 100.0, HighestShownHz = 13000.0;
// The level axis: at least this, widened to whole tens to show every level.
constexpr double LowestShownDbSpl = 0.0, HighestShownDbSpl = 140.0;
// Bounds this much wider than high take the panels in a row.
constexpr double RowAspect = 2.2;
constexpr double LegendShare = 0.22;
constexpr double UclRadius = 5.0;
constexpr double ArrowLength = 14.0;
constexpr int RangeAlpha = 70;
const QColor UnaidedColour(110, 110, 110);
const QColor MaxOutputColour(40, 40, 40);

QColor Translucent(QColor colour) {
  colour.setAlpha(RangeAlpha);
  return colour;
}

// Every level drawn, for the axis.
std::pair<double, double> LevelRange(const fitting::EarSpeechMap& map) {
  double low = LowestShownDbSpl, high = HighestShownDbSpl;
  const auto widen = [&](double level) {
    if (!std::isfinite(level)) return;
    low = std::min(low, std::floor(level / 10.0) * 10.0);
    high = std::max(high, std::ceil(level / 10.0) * 10.0);
  };
  for (const auto& point : map.thresholds) widen(point.dbSpl);
  for (const auto& point : map.ucl) widen(point.dbSpl);
  for (const auto& row : map.maxOutput) widen(row.dbSpl);
  for (const auto& level : map.levels) {
    for (const auto* bands : {&level.unaided, &level.aided}) {
      for (const auto& band : *bands) {
        widen(band.RangeLowDbSpl());
        widen(band.RangeHighDbSpl());
      }
    }
  }
  return {low, high};
}

// Runs of bands with a level (a silent band breaks the curve).
std::vector<std::vector<fitting::SpeechBand>> Runs(const std::vector<fitting::SpeechBand>& bands) {
  std::vector<std::vector<fitting::SpeechBand>> runs(1);
  for (const auto& band : bands) {
    if (std::isfinite(band.longTermDbSpl)) {
      runs.back().push_back(band);
    } else if (!runs.back().empty()) {
      runs.emplace_back();
    }
  }
  return runs;
}

void PaintSpeechRange(QPainter& painter, const PlotFrame& frame, const std::vector<fitting::SpeechBand>& bands,
                      QColor colour) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(Translucent(colour));
  for (const auto& run : Runs(bands)) {
    if (run.empty()) continue;
    QPolygonF area;
    for (const auto& band : run) area << frame.At(band.frequencyHz, band.RangeHighDbSpl());
    for (auto band = run.rbegin(); band != run.rend(); ++band)
      area << frame.At(band->frequencyHz, band->RangeLowDbSpl());
    painter.drawPolygon(area);
  }
}

void PaintLongTerm(QPainter& painter, const PlotFrame& frame, const std::vector<fitting::SpeechBand>& bands,
                   const QPen& pen) {
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  for (const auto& run : Runs(bands)) {
    QPolygonF line;
    for (const auto& band : run) line << frame.At(band.frequencyHz, band.longTermDbSpl);
    painter.drawPolyline(line);
  }
}

void PaintMaxOutput(QPainter& painter, const PlotFrame& frame, const std::vector<fitting::BandMaxOutput>& rows) {
  if (rows.empty()) return;
  painter.setPen(QPen(MaxOutputColour, 2.0));
  painter.setBrush(Qt::NoBrush);
  QPainterPath steps(frame.At(rows.front().band.lowHz, rows.front().dbSpl));
  double lastHighHz = rows.front().band.lowHz;
  for (const auto& row : rows) {
    const QPointF start = frame.At(row.band.lowHz, row.dbSpl);
    if (row.band.lowHz == lastHighHz) {
      steps.lineTo(start);
    } else {
      steps.moveTo(start);
    }
    steps.lineTo(frame.At(row.band.highHz, row.dbSpl));
    lastHighHz = row.band.highHz;
  }
  painter.drawPath(steps);
}

void PaintAsterisk(QPainter& painter, QPointF at) {
  for (int spoke = 0; spoke < 3; ++spoke) {
    const double angle = M_PI / 2.0 + spoke * M_PI / 3.0;
    const QPointF reach(UclRadius * std::cos(angle), UclRadius * std::sin(angle));
    painter.drawLine(at - reach, at + reach);
  }
}

void PaintPoints(QPainter& painter, const PlotFrame& frame, const std::vector<fitting::SpeechMapPoint>& points,
                 const QPen& line, const std::function<void(QPointF)>& marker) {
  painter.setPen(line);
  painter.setBrush(Qt::NoBrush);
  // Only responses are joined, as on an audiogram.
  QPainterPath path;
  for (const auto& point : points) {
    if (point.noResponse) continue;
    const QPointF at = frame.At(point.frequencyHz, point.dbSpl);
    if (path.elementCount() == 0) {
      path.moveTo(at);
    } else {
      path.lineTo(at);
    }
  }
  painter.drawPath(path);
  painter.setPen(QPen(line.color(), 1.5));
  for (const auto& point : points) {
    const QPointF at = frame.At(point.frequencyHz, point.dbSpl);
    marker(at);
    if (!point.noResponse) continue;
    // No response up to this level: the threshold lies above it.
    const QPointF tip = at - QPointF(0, ArrowLength + 6.0);
    painter.drawLine(at - QPointF(0, 6.0), tip);
    painter.drawLine(tip, tip + QPointF(-4.0, 5.0));
    painter.drawLine(tip, tip + QPointF(4.0, 5.0));
  }
}

// Speech first, the limits and the ear over it.
void PaintPanel(QPainter& painter, const PlotFrame& frame, Ear ear, const fitting::EarSpeechMap& map,
                const fitting::SpeechMapLevel* level) {
  const QColor colour = ui::EarColour(ear);
  if (level != nullptr) {
    PaintSpeechRange(painter, frame, level->unaided, UnaidedColour);
    PaintSpeechRange(painter, frame, level->aided, colour);
    PaintLongTerm(painter, frame, level->unaided, QPen(UnaidedColour, 2.0, Qt::DashLine));
    PaintLongTerm(painter, frame, level->aided, QPen(colour, 2.5));
  }
  PaintMaxOutput(painter, frame, map.maxOutput);
  PaintPoints(painter, frame, map.ucl, QPen(colour, 1.0, Qt::DotLine), [&](QPointF at) { PaintAsterisk(painter, at); });
  PaintPoints(painter, frame, map.thresholds, QPen(colour, 2.0), [&](QPointF at) { PaintMarker(painter, ear, fitting::HearingMeasure::Air, at); });
}

// The legend's swatch for an entry, in `box`.
using Swatch = std::function<void(QPainter&, const QRectF&)>;

void PaintLegend(QPainter& painter, const QRectF& bounds, Ear ear, const fitting::EarSpeechMap& map) {
  const QColor colour = ui::EarColour(ear);
  const double line = QFontMetricsF(painter.font()).height();
  const double swatchWidth = line * 2.0;
  const auto speech = [](QColor shade, QPen pen) {
    return [shade, pen](QPainter& p, const QRectF& box) {
      p.fillRect(box.adjusted(0, 1, 0, -1), Translucent(shade));
      p.setPen(pen);
      p.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
    };
  };
  const std::pair<QString, Swatch> entries[] = {
      {map.thresholds.empty() ? "no thresholds: SII for 0 dB HL" : "threshold",
       [&](QPainter& p, const QRectF& box) {
         p.setPen(QPen(colour, 2.0));
         p.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
         p.setPen(QPen(colour, 1.5));
         PaintMarker(p, ear, fitting::HearingMeasure::Air, box.center());
       }},
      {"UCL, as measured",
       [&](QPainter& p, const QRectF& box) {
         p.setPen(QPen(colour, 1.5));
         PaintAsterisk(p, box.center());
       }},
      {"Max Output, per band",
       [&](QPainter& p, const QRectF& box) {
         p.setPen(QPen(MaxOutputColour, 2.0));
         p.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
       }},
      {"aided speech", speech(colour, QPen(colour, 2.5))},
      {"unaided speech", speech(UnaidedColour, QPen(UnaidedColour, 2.0, Qt::DashLine))},
  };
  painter.save();
  painter.fillRect(bounds, Qt::white);
  painter.setRenderHint(QPainter::Antialiasing);
  const double left = bounds.left() + line * 0.5;
  double y = bounds.top() + line * 0.3;
  QFont bold = painter.font();
  bold.setBold(true);
  painter.setFont(bold);
  painter.setPen(colour);
  painter.drawText(QRectF(left, y, bounds.right() - left, line * 1.4), Qt::AlignLeft | Qt::AlignVCenter,
                   ui::EarTitle(ear) + ": speech map");
  bold.setBold(false);
  painter.setFont(bold);
  y += line * 1.6;
  for (const auto& [text, swatch] : entries) {
    painter.setBrush(Qt::NoBrush);
    swatch(painter, QRectF(left, y + line * 0.15, swatchWidth, line * 0.7));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(left + swatchWidth + line * 0.4, y, bounds.right() - left - swatchWidth, line),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    y += line * 1.25;
  }
  const QString about =
      QString(
          "Speech in one-third octaves, the line its long-term level, the band from %1 dB below to %2 dB above. "
          "Titles: SII (ANSI S3.5) unaided → aided.")
          .arg(fitting::SpeechRangeBelowDb)
          .arg(fitting::SpeechRangeAboveDb);
  painter.setPen(Qt::black);
  painter.drawText(QRectF(left, y + line * 0.2, bounds.right() - left - line * 0.3, bounds.bottom() - y),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, about);
  painter.restore();
}

QString PanelTitle(double speechDbSpl, const fitting::SpeechMapLevel* level) {
  if (level == nullptr) return QString("%1 dB SPL: not measured").arg(speechDbSpl);
  return QString("%1 dB SPL: SII %2 → %3")
      .arg(speechDbSpl)
      .arg(level->sii.unaided, 0, 'f', 2)
      .arg(level->sii.aided, 0, 'f', 2);
}

// Across the whole cell, not the plot area alone, so the SII figures fit.
void PaintPanelTitle(QPainter& painter, const QRectF& cell, const QString& title) {
  painter.save();
  QFont bold = painter.font();
  bold.setBold(true);
  painter.setFont(bold);
  const QFontMetricsF metrics(bold);
  const QRectF room(cell.left() + metrics.height() * 0.3, cell.top(), cell.width() - metrics.height() * 0.6,
                    metrics.height() * PlotTitleLines);
  painter.setPen(Qt::black);
  painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(title, Qt::ElideRight, room.width()));
  painter.restore();
}

}  // namespace

QString SpeechMapScaleText() {
  return "Levels in dB SPL at the eardrum. Thresholds and UCLs: dB HL plus the RETSPL of an insert earphone "
         "(ISO 389-2) and an average adult RECD. Unaided speech: the speech at the listener's position plus the "
         "open ear's free-field-to-eardrum transfer (ANSI S3.5-1997, Table 3). Aided speech: what the board puts "
         "out. Max Output: the fitting's row per band.";
}

QString SiiText(const fitting::SpeechMapLevel& level) {
  return QString("%1 dB SPL: SII %2 unaided, %3 aided")
      .arg(level.speechDbSpl)
      .arg(level.sii.unaided, 0, 'f', 2)
      .arg(level.sii.aided, 0, 'f', 2);
}

void PaintSpeechMap(QPainter& painter, const QRectF& bounds, Ear ear, const fitting::EarSpeechMap& map,
                    const QString& note) {
  // The levels measured, or before measuring the ones that will be.
  const std::size_t panels = map.levels.empty() ? fitting::SpeechLevelsDbSpl.size() : map.levels.size();
  const bool inRow = bounds.width() >= RowAspect * bounds.height();
  std::vector<QRectF> cells;
  if (inRow) {
    const double width = bounds.width() * (1.0 - LegendShare) / static_cast<double>(panels);
    for (std::size_t i = 0; i <= panels; ++i) {
      const double left = bounds.left() + width * static_cast<double>(i);
      cells.emplace_back(left, bounds.top(), i < panels ? width : bounds.right() - left, bounds.height());
    }
  } else {
    const std::size_t columns = 2, rows = (panels + 1 + columns - 1) / columns;
    const QSizeF size(bounds.width() / columns, bounds.height() / static_cast<double>(rows));
    for (std::size_t i = 0; i <= panels; ++i) {
      cells.emplace_back(QPointF(bounds.left() + size.width() * static_cast<double>(i % columns),
                                 bounds.top() + size.height() * static_cast<double>(i / columns)),
                         size);
    }
  }
  const auto [low, high] = LevelRange(map);
  for (std::size_t i = 0; i < panels; ++i) {
    const fitting::SpeechMapLevel* level = map.levels.empty() ? nullptr : &map.levels[i];
    const PlotFrame frame(cells[i],
                          {.lowHz = LowestShownHz,
                           .highHz = HighestShownHz,
                           .topValue = high,
                           .bottomValue = low,
                           .valueStep = 20.0,
                           .frequencyTitle = "frequency (Hz)",
                           .valueTitle = "dB SPL at the eardrum"},
                          painter.font());
    frame.Paint(painter, {});
    PaintPanelTitle(painter, cells[i], PanelTitle(level ? level->speechDbSpl : fitting::SpeechLevelsDbSpl[i], level));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(frame.Area());
    PaintPanel(painter, frame, ear, map, level);
    if (!note.isEmpty()) {
      painter.setPen(Qt::darkGray);
      painter.drawText(frame.Area(), Qt::AlignCenter | Qt::TextWordWrap, note);
    }
    painter.restore();
  }
  PaintLegend(painter, cells.back(), ear, map);
}

}  // namespace varnholt::fitting_window
