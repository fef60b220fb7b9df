// SPDX-License-Identifier: GPL-3.0-or-later
// A figure of varnholt-plot written to its file: Qt set up as every picture
// program sets it (app/qt_setup), the scene made inside a QApplication and
// drawn into the target through the safe replacement.
#pragma once

#include <QGraphicsScene>
#include <QString>
#include <functional>
#include <memory>
#include <string>

namespace varnholt::plot {

// Builds the scene `figure` makes and writes it as the target's name says:
// .pdf one A4 page, .svg SVG, "-" SVG on standard output, anything else PNG.
// A failure is a CommandFailure naming the target.
void WriteFigure(const std::string& target, const QString& title,
                 const std::function<std::unique_ptr<QGraphicsScene>()>& figure);

}  // namespace varnholt::plot
