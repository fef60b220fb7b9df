// SPDX-License-Identifier: GPL-3.0-or-later
// One ear's speech map on the window (speech_map_painting.h); its accessible
// description reads the SII without and with the fitting per level.
#pragma once

#include "app/fitting/ear_picture_view.h"
#include "fitting/speech_map.h"

namespace varnholt::fitting_window {

class SpeechMapView : public EarPictureView {
  Q_OBJECT

 public:
  explicit SpeechMapView(Ear ear, QWidget* parent = nullptr);

  void SetMap(const fitting::EarSpeechMap& map);
  const fitting::EarSpeechMap& Map() const { return map_; }

 private:
  QStringList FigureTexts() const override;
  void Paint(QPainter& painter, const QRectF& bounds) const override;

  fitting::EarSpeechMap map_;
};

}  // namespace varnholt::fitting_window
