// SPDX-License-Identifier: GPL-3.0-or-later
// One ear's input/output curves as the board is programmed, drawn with the
// plot's band curve (app/plot/band_curve_chart.h): every band in grey, the
// chosen band in colour, and that band's live operating point (its input
// level and input plus the gain in use) moving on it.
#pragma once

#include <QChartView>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <array>
#include <optional>

#include "app/monitor/programmed_curves.h"

namespace varnholt::monitor {

class BandCurveView : public QChartView {
  Q_OBJECT

 public:
  BandCurveView(Ear ear, QWidget* parent = nullptr);

  // The board's curves, or none (no program loaded): the curves go.
  void SetCurves(const std::optional<ProgrammedCurves>& curves);
  void SetBand(int band);  // 1..16
  // The live point of the chosen band; none hides it.
  void SetOperatingPoint(std::optional<QPointF> point);

  // For tests: the chosen band's curve (null with no curves) and the point.
  const QLineSeries* ChosenCurve() const;
  std::optional<QPointF> OperatingPoint() const;

  QSize sizeHint() const override { return {640, 320}; }

 private:
  void UpdateTitle();
  void Raise(QAbstractSeries* series);

  Ear ear_;
  int band_ = 1;
  QChart* chart_;
  QValueAxis* x_;
  QValueAxis* y_;
  std::array<QLineSeries*, BandCount> curves_{};
  QScatterSeries* point_;
};

}  // namespace varnholt::monitor
