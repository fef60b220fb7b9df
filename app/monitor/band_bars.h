// SPDX-License-Identifier: GPL-3.0-or-later
// One ear's 16 bands as bars on a labelled scale: one or two values per band
// (input and output level, or the gain), bars growing from `base`, the band
// axis labelled with the bands' centre frequencies. Clicking a band or moving
// with the arrow keys (Home, End too) chooses it; the chosen band is shaded.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <array>
#include <vector>

#include "protocol/dsp_protocol.h"

namespace varnholt::monitor {

struct BarKind {
  QString name;  // for the legend: "input"
  QColor colour;
};

struct BarScale {
  QString title;  // the value axis: "level (dB SPL)"
  double low = 0.0, high = 100.0, base = 0.0, tick = 10.0;
};

class BandBars : public QWidget {
  Q_OBJECT

 public:
  using Values = std::array<float, BandCount>;

  BandBars(const BarScale& scale, std::vector<BarKind> kinds, QWidget* parent = nullptr);

  // The values of one kind, band 1 first; values below the scale are drawn
  // down to its bottom, values that are not finite draw no bar.
  void SetValues(std::size_t kind, const Values& values);
  const Values& ValuesOf(std::size_t kind) const { return values_[kind]; }
  void SetBand(int band);  // 1..BandCount
  int Band() const { return band_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void BandChosen(int band);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QRectF PlotArea() const;
  double YOf(double value, const QRectF& area) const;
  void Choose(int band);
  void DrawScale(QPainter& painter, const QRectF& area) const;

  BarScale scale_;
  std::vector<BarKind> kinds_;
  std::vector<Values> values_;
  int band_ = 1;
  QPixmap scalePicture_;
  int scaleBand_ = 0;
};

}  // namespace varnholt::monitor
