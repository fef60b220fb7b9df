// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor's colours: the Okabe-Ito palette, which people with any of the
// common colour-vision deficiencies tell apart, and grey for the background.
#pragma once

#include <QColor>

namespace varnholt::monitor::colours {

inline const QColor Input{0xE6, 0x9F, 0x00};       // orange
inline const QColor Output{0x00, 0x72, 0xB2};      // blue
inline const QColor Gain{0x00, 0x9E, 0x73};        // bluish green
inline const QColor Attention{0xD5, 0x5E, 0x00};   // vermillion: no board, muted
inline const QColor OtherBands{0xBB, 0xBB, 0xBB};  // the curves of the bands not chosen
inline const QColor ChosenBand{0xF0, 0xF0, 0xF0};  // behind the chosen band's bars
inline const QColor Grid{0xDD, 0xDD, 0xDD};

}  // namespace varnholt::monitor::colours
