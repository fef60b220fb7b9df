// SPDX-License-Identifier: GPL-3.0-or-later
// One band's input/output curve drawn onto a chart: the board's static gain
// rule for the band's programmed factors, flat at its output limit, from
// 0 dB SPL in to the highest level the tables hold, and the two points its
// table rows were fitted to.
// The chart and its level axes belong to the caller, so a figure or a live view can hold any number of bands.
#pragma once

#include <QChart>
#include <QColor>
#include <QLineSeries>
#include <QScatterSeries>
#include <QString>
#include <QValueAxis>
#include <optional>
#include <vector>

#include "fitting/band_curves.h"
#include "tables/level_limits.h"

namespace varnholt::charts {

inline constexpr double LowestInputDbSpl = 0.0;
inline constexpr double HighestInputDbSpl = HighestLevelDbSpl;

// What one band's curve is drawn from.
struct BandCurve {
  fitting::BandFactors factors;                // from the parameter block and the limits
  std::optional<fitting::LevelPoint> knee;     // from the TK Output and L-Gain rows
  std::optional<fitting::LevelPoint> maximum;  // from the Max Output and H-Gain rows
};

// The band (1..16) of one ear of a programmed fitting with its limits.
BandCurve BandCurveOf(const ParamBlock& block, const board::OutputLimits& limits, const EarTable& table, Ear ear,
                      int band);

// The curve's output level at each input step (0.5 dB apart); -infinity where
// the gain is 0.
std::vector<QPointF> CurvePoints(const fitting::BandFactors& factors);

// Adds the curve as a line named `name` in `colour`, attached to `x` and `y`
// (already on the chart); outputs below the y axis are drawn along its bottom.
QLineSeries* AddBandCurve(QChart& chart, QValueAxis& x, QValueAxis& y, const std::vector<QPointF>& points,
                          const QColor& colour, const QString& name);

// The series that mark fitting points: white circles for knees, black squares
// for maxima. Append points with AddFittingPoints and add them to the chart last,
// so they sit over the curves.
QScatterSeries* KneeMarks();
QScatterSeries* MaximumMarks();
void AddFittingPoints(const BandCurve& curve, QScatterSeries& knees, QScatterSeries& maxima);

}  // namespace varnholt::charts
