// SPDX-License-Identifier: GPL-3.0-or-later
// One ear's gain chart on the window (gain_chart_painting.h); its accessible
// description reads the RMS difference per level.
#pragma once

#include <vector>

#include "app/fitting/ear_picture_view.h"
#include "fitting/gain_figures.h"

namespace varnholt::fitting_window {

class GainChartView : public EarPictureView {
  Q_OBJECT

 public:
  explicit GainChartView(Ear ear, QWidget* parent = nullptr);

  void SetFigures(const std::vector<fitting::LevelGainFigure>& levels);
  const std::vector<fitting::LevelGainFigure>& Figures() const { return levels_; }

 private:
  QStringList FigureTexts() const override;
  void Paint(QPainter& painter, const QRectF& bounds) const override;

  std::vector<fitting::LevelGainFigure> levels_;
};

}  // namespace varnholt::fitting_window
