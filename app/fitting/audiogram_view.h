// SPDX-License-Identifier: GPL-3.0-or-later
// The audiogram to click: a click sets or moves the edited ear's threshold at
// the nearest audiometric frequency (in 5 dB steps), a drag moves it; the
// arrows move between frequencies (left, right) and by 5 dB (up, down),
// Delete clears. Its values are read by assistive technology from the
// audiogram's table beside it; the view itself says where its cursor is.
#pragma once

#include <QWidget>
#include <optional>

#include "app/fitting/audiogram_painting.h"
#include "fitting/audiogram.h"

namespace varnholt::fitting_window {

class AudiogramView : public QWidget {
  Q_OBJECT

 public:
  explicit AudiogramView(QWidget* parent = nullptr);

  void SetAudiogram(const fitting::Audiogram& audiogram);
  const fitting::Audiogram& Shown() const { return audiogram_; }
  void SetEditedEar(Ear ear);
  // The fitting's Max Output in dB HL, drawn with the audiogram.
  void SetMaxOutput(const fitting::MaxOutputLevels& maxOutput);
  const AudiogramCursor& Cursor() const { return cursor_; }
  // Where on the widget a threshold of the audiogram is drawn.
  QPointF PlaceOf(double frequencyHz, double thresholdDbHl) const;

  QSize sizeHint() const override { return {520, 420}; }
  QSize minimumSizeHint() const override { return {320, 260}; }

 signals:
  // The person changed the audiogram on the view.
  void Edited(const varnholt::fitting::Audiogram& audiogram);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  fitting::EarThresholds& EditedPoints();
  void SetAt(double frequencyHz, double thresholdDbHl);
  void Step(double stepDb);
  void MoveCursor(int frequencies);
  void Describe();

  fitting::Audiogram audiogram_;
  fitting::MaxOutputLevels maxOutput_;
  AudiogramCursor cursor_;
  bool dragging_ = false;
};

}  // namespace varnholt::fitting_window
