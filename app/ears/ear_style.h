// SPDX-License-Identifier: GPL-3.0-or-later
// An ear as the windows and pictures show it: the field's colours (the right
// ear red, the left blue, as audiograms draw them) and its title ("Left
// ear"), made from the core's EarName.
#pragma once

#include <QColor>
#include <QString>

#include "protocol/dsp_protocol.h"
#include "text/sentence_start.h"

namespace varnholt::ui {

inline const QColor RightEarColour{0xc0, 0x26, 0x2d};
inline const QColor LeftEarColour{0x1f, 0x4e, 0x9c};

inline QColor EarColour(Ear ear) { return ear == Ear::Right ? RightEarColour : LeftEarColour; }

// "Left ear", "Right ear".
inline QString EarTitle(Ear ear) { return QString::fromStdString(SentenceStart(EarName(ear))) + " ear"; }

}  // namespace varnholt::ui
