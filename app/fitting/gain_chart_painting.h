// SPDX-License-Identifier: GPL-3.0-or-later
// One ear's gain against frequency for speech at each measured level: the
// rule's targets as markers (filled where the target lies beyond the board),
// the measured gains as lines, the limits as dashed lines (the gain rows'
// ceiling, and for the loudest level the gain that takes each band to its
// Max Output, the most the fitting lets out), and beside the chart the RMS
// difference per level. Painted the same on the window and in the report.
#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>
#include <vector>

#include "fitting/gain_figures.h"

namespace varnholt::fitting_window {

// `note` is written over the chart when not empty ("measuring…").
void PaintGainChart(QPainter& painter, const QRectF& bounds, Ear ear,
                    const std::vector<fitting::LevelGainFigure>& levels, const QString& note = {});

// "55 dB SPL: 2.3 dB RMS" (or "no targets").
QString RmsText(const fitting::LevelGainFigure& level);

}  // namespace varnholt::fitting_window
