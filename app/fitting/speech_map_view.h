// SPDX-License-Identifier: GPL-3.0-or-later
// One ear's speech map on the window (speech_map_painting.h); its accessible
// description reads the SII without and with the fitting per level.
#pragma once

#include <QWidget>

#include "fitting/speech_map.h"

namespace varnholt::fitting_window {

class SpeechMapView : public QWidget {
  Q_OBJECT

 public:
  explicit SpeechMapView(Ear ear, QWidget* parent = nullptr);

  void SetMap(const fitting::EarSpeechMap& map);
  const fitting::EarSpeechMap& Map() const { return map_; }
  // A word over the panels while they are not up to date ("Measuring…"); empty for none.
  void SetNote(const QString& note);

  QSize sizeHint() const override { return {620, 300}; }
  QSize minimumSizeHint() const override { return {360, 200}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Describe();

  Ear ear_;
  fitting::EarSpeechMap map_;
  QString note_;
};

}  // namespace varnholt::fitting_window
