// SPDX-License-Identifier: GPL-3.0-or-later
// One ear's gain chart on the window (gain_chart_painting.h); its accessible
// description reads the RMS difference per level.
#pragma once

#include <QWidget>
#include <vector>

#include "fitting/gain_figures.h"

namespace varnholt::fitting_window {

class GainChartView : public QWidget {
  Q_OBJECT

 public:
  explicit GainChartView(Ear ear, QWidget* parent = nullptr);

  void SetFigures(const std::vector<fitting::LevelGainFigure>& levels);
  const std::vector<fitting::LevelGainFigure>& Figures() const { return levels_; }
  // A word over the chart while it is not up to date ("Measuring…"); empty for none.
  void SetNote(const QString& note);

  QSize sizeHint() const override { return {620, 300}; }
  QSize minimumSizeHint() const override { return {360, 200}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Describe();

  Ear ear_;
  std::vector<fitting::LevelGainFigure> levels_;
  QString note_;
};

}  // namespace varnholt::fitting_window
