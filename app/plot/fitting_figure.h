// SPDX-License-Identifier: GPL-3.0-or-later
// The fitting drawn as one figure of four charts: per ear (left column, right
// column) the input/output curves of the 16 bands with their fitting points,
// and below them the gain against frequency for soft, medium and loud inputs.
#pragma once

#include <QGraphicsScene>
#include <QSize>
#include <memory>

#include "fitting/loaded_fitting.h"

namespace varnholt::plot {

inline constexpr QSize FigureSize(1600, 1000);

// The figure as a scene of FigureSize on a white background. Needs a QApplication.
std::unique_ptr<QGraphicsScene> FittingFigure(const fitting::Fitting& fitting);

}  // namespace varnholt::plot
