// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a drawn scene into the bytes of a picture file, and the Qt set-up
// every drawing run of varnholt-plot shares.
#pragma once

#include <QBuffer>
#include <QGraphicsScene>
#include <QString>

namespace varnholt::plot {

// With no display to talk to, Qt draws on the offscreen platform.
void ChooseOffscreenWithoutDisplay();
// Qt's own notes (missing runtime folder, font fallbacks) are no concern of
// someone asking for a picture; only its real errors are passed on.
void KeepOnlyQtErrors(QtMsgType type, const QMessageLogContext&, const QString& message);

// The scene drawn into `buffer`; false when it could not be.
bool RenderSvg(QGraphicsScene& scene, const QString& title, QBuffer& buffer);
bool RenderPng(QGraphicsScene& scene, QBuffer& buffer);
// One A4 page, the scene scaled to fit.
bool RenderPdf(QGraphicsScene& scene, const QString& title, QBuffer& buffer);

}  // namespace varnholt::plot
