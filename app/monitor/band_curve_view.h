// SPDX-License-Identifier: GPL-3.0-or-later
// One ear's input/output curves as the board is programmed, drawn with the
// shared band curve (app/charts/band_curve_chart.h): every band in grey, the
// chosen band in colour, and that band's live operating point (its input
// level and input plus the gain in use) moving on it.
//
// The chart changes only with the curves, the band or the size, so it is
// drawn into a picture then; a new operating point repaints the picture and
// one circle, not the chart.
#pragma once

#include <QChart>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPixmap>
#include <QValueAxis>
#include <QWidget>
#include <array>
#include <optional>

#include "app/monitor/programmed_curves.h"

namespace varnholt::monitor {

class BandCurveView : public QWidget {
  Q_OBJECT

 public:
  BandCurveView(Ear ear, QWidget* parent = nullptr);

  // The board's curves, or none (no program loaded): the curves go.
  void SetCurves(const std::optional<ProgrammedCurves>& curves);
  void SetBand(int band);  // 1..BandCount
  // The live point of the chosen band in dB SPL; none hides it.
  void SetOperatingPoint(std::optional<QPointF> point);

  // What is drawn: the chosen band's curve (null with no curves) and the point.
  const QLineSeries* ChosenCurve() const;
  std::optional<QPointF> OperatingPoint() const { return point_; }

  QSize sizeHint() const override { return {640, 320}; }
  QSize minimumSizeHint() const override { return {360, 220}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateTitle();
  void Raise(QAbstractSeries* series);
  void Redraw();
  QRectF PointRect() const;

  Ear ear_;
  int band_ = 1;
  QGraphicsScene scene_;
  QChart* chart_;
  QValueAxis* x_;
  QValueAxis* y_;
  QLineSeries* anchor_;  // empty; maps levels to places on the chart
  std::array<QLineSeries*, BandCount> curves_{};
  std::optional<QPointF> point_;
  QPixmap picture_;
  bool stale_ = true;
};

}  // namespace varnholt::monitor
