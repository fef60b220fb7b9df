// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a drawn scene into the bytes of a picture file.
#pragma once

#include <QBuffer>
#include <QGraphicsScene>
#include <QString>

namespace varnholt::plot {

// The scene drawn into `buffer`; false when it could not be.
bool RenderSvg(QGraphicsScene& scene, const QString& title, QBuffer& buffer);
bool RenderPng(QGraphicsScene& scene, QBuffer& buffer);
// One A4 page, the scene scaled to fit.
bool RenderPdf(QGraphicsScene& scene, const QString& title, QBuffer& buffer);

}  // namespace varnholt::plot
