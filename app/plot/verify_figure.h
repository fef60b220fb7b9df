// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of `varnholt verify`: per ear (left, right) the long-term band
// input and output levels against frequency for each speech level, and, with
// an audiogram, the output levels the rule asks for as markers; each chart's
// title gives the ear's SII without and with the fitting at every level.
#pragma once

#include <QGraphicsScene>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

#include "fitting/verify_report.h"

namespace varnholt::plot {

inline constexpr QSize VerifyFigureSize(1600, 800);

// A scene of VerifyFigureSize on a white background with `title` above the
// two charts. Needs a QApplication.
std::unique_ptr<QGraphicsScene> VerifyFigure(const fitting::VerifyReport& report, const QString& title);

}  // namespace varnholt::plot
