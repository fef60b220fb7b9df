// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of `varnholt verify`: per ear (left, right) the long-term band
// input and output levels against frequency for each speech level, and, with
// an audiogram, the output levels the rule asks for as markers.
#pragma once

#include <QGraphicsScene>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

#include "fitting/prescription_fit.h"
#include "fitting/speech_check.h"

namespace varnholt::plot {

inline constexpr QSize VerifyFigureSize(1600, 800);

// A scene of VerifyFigureSize on a white background with `title` above the
// two charts; `targets` may be null. Needs a QApplication.
std::unique_ptr<QGraphicsScene> VerifyFigure(const std::vector<fitting::SpeechLevelResult>& results,
                                             const fitting::Prescription* targets, const QString& title);

}  // namespace varnholt::plot
