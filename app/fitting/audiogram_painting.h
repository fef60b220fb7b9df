// SPDX-License-Identifier: GPL-3.0-or-later
// The audiogram as every audiogram is drawn: frequency on a log axis (125 to
// 8000 Hz), hearing level from -10 to 120 dB HL growing downwards, the right
// ear in red and the left in blue: air conduction as circles (right) and
// crosses (left) joined by lines, unmasked bone conduction as "<" (right) and
// ">" (left) beside the frequency, UCLs as "U", and a no response as its
// symbol with an arrow pointing down and outwards (right ear to the left,
// left ear to the right). A fitting's Max Output rows, brought back to dB HL,
// are a dashed line per ear below the UCLs: the most the fitting lets out.
// One octave is as wide as 20 dB is tall; every line lies under every
// symbol, and a left cross at a right circle's threshold is drawn over the
// hollow circle, so both stay readable. Painted the same on the window and in
// the report.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <optional>

#include "app/fitting/plot_frame.h"
#include "fitting/audiogram.h"
#include "fitting/max_output_levels.h"

namespace varnholt::fitting_window {

// The ear's marker of a measure (O or X, "<" or ">", "U") centred on `at`, in the painter's pen.
void PaintMarker(QPainter& painter, Ear ear, fitting::HearingMeasure measure, QPointF at);

// Where the keyboard is on the audiogram: an ear and an audiometric frequency.
struct AudiogramCursor {
  Ear ear = Ear::Right;
  double frequencyHz = 1000.0;
};

// The frame of an audiogram painted in `bounds` with `font`.
PlotFrame AudiogramFrame(const QRectF& bounds, const QFont& font);

void PaintAudiogram(QPainter& painter, const QRectF& bounds, const fitting::Audiogram& audiogram,
                    const fitting::MaxOutputLevels& maxOutput = {},
                    const std::optional<AudiogramCursor>& cursor = std::nullopt);

}  // namespace varnholt::fitting_window
