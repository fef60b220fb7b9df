// SPDX-License-Identifier: GPL-3.0-or-later
// One ear's picture on the window (the gain chart, the speech map), drawn by
// the painting code the report uses too: named "<Ear> ear <what>", reached
// with Tab (a frame shows the focus), a note over it while it is not up to
// date, and an accessible description of the note and the figures.
#pragma once

#include <QPainter>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "protocol/dsp_protocol.h"

namespace varnholt::fitting_window {

class EarPictureView : public QWidget {
  Q_OBJECT

 public:
  // A word over the picture while it is not up to date ("Measuring…"); empty for none.
  void SetNote(const QString& note);

  QSize sizeHint() const override { return {620, 300}; }
  QSize minimumSizeHint() const override { return {360, 200}; }

 protected:
  EarPictureView(Ear ear, const QString& what, QWidget* parent);

  Ear PictureEar() const { return ear_; }
  const QString& Note() const { return note_; }
  // After the figures changed: described and painted anew.
  void Refresh();

  void paintEvent(QPaintEvent* event) override;

 private:
  // The figures for assistive technology, one text a level.
  virtual QStringList FigureTexts() const = 0;
  virtual void Paint(QPainter& painter, const QRectF& bounds) const = 0;
  void Describe(QStringList figureTexts);

  Ear ear_;
  QString note_;
};

}  // namespace varnholt::fitting_window
