// SPDX-License-Identifier: GPL-3.0-or-later
// The frame the fitting window's charts are painted in, on the screen and in
// the report alike: a log frequency axis across (labelled at the audiometric
// frequencies in its range and at the board's top), a value axis up or down,
// grid lines, axis titles and a title; at a fixed aspect when asked.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

namespace varnholt::fitting_window {

// The height of the title's strip above the plot area, in lines of the font.
inline constexpr double PlotTitleLines = 1.6;

struct PlotAxes {
  double lowHz = 0.0;
  double highHz = 0.0;
  double topValue = 0.0;     // the value at the top edge
  double bottomValue = 0.0;  // the value at the bottom edge (above or below topValue)
  double valueStep = 10.0;   // grid lines and labels
  // When above 0, one octave is drawn as wide as this many value units are
  // tall (the area the largest of that shape in the room, centred).
  double valuePerOctave = 0.0;
  QString frequencyTitle;
  QString valueTitle;
};

// The points joined in order, a missing one breaking the line.
QPainterPath BrokenLine(const std::vector<std::optional<QPointF>>& points);

class PlotFrame {
 public:
  // The plot area inside `bounds`, leaving room for the title, labels and axis
  // titles written in `font` (the painter's).
  PlotFrame(const QRectF& bounds, const PlotAxes& axes, const QFont& font);

  const QRectF& Area() const { return area_; }
  const PlotAxes& Axes() const { return axes_; }
  QPointF At(double hz, double value) const;
  double XOf(double hz) const;
  double YOf(double value) const;
  double HzAt(double x) const;
  double ValueAt(double y) const;

  // Background, grid, labels, axis titles and the title above the area.
  void Paint(QPainter& painter, const QString& title) const;

 private:
  QRectF bounds_;
  QRectF outer_;  // the area with its labels and titles around it
  QRectF area_;
  PlotAxes axes_;
};

}  // namespace varnholt::fitting_window
