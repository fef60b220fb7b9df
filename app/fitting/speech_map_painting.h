// SPDX-License-Identifier: GPL-3.0-or-later
// One ear's speech map (SPLogram, fitting/speech_map.h): a panel per speech
// level, dB SPL at the eardrum growing upwards against log frequency, with
// the thresholds (the ear's markers, red O right, blue X left, an arrow up
// for no response, only responses joined), the UCLs (asterisks), the Max
// Output rows (a step per band), the unaided speech (grey, dashed) and the
// aided speech (the ear's colour), each as its long-term level within its
// range; the SII without and with the fitting in the panel's title; and a
// legend. Wide bounds take the panels in a row with the legend at the end,
// others two by two. Painted the same on the window and in the report.
#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>

#include "fitting/speech_map.h"

namespace varnholt::fitting_window {

// `note` is written over the panels when not empty ("Measuring…").
void PaintSpeechMap(QPainter& painter, const QRectF& bounds, Ear ear, const fitting::EarSpeechMap& map,
                    const QString& note = {});

// Where each level on the map comes from, in a sentence or two.
QString SpeechMapScaleText();

// "55 dB SPL: SII 0.21 unaided, 0.58 aided".
QString SiiText(const fitting::SpeechMapLevel& level);

}  // namespace varnholt::fitting_window
