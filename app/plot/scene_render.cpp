// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/plot/scene_render.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace varnholt::plot {

bool RenderSvg(QGraphicsScene& scene, const QString& title, QBuffer& buffer) {
  const QSize size = scene.sceneRect().size().toSize();
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(size);
  generator.setViewBox(QRect(QPoint(0, 0), size));
  generator.setTitle(title);
  QPainter painter;
  if (!painter.begin(&generator)) return false;
  scene.render(&painter);
  return painter.end();
}

bool RenderPng(QGraphicsScene& scene, QBuffer& buffer) {
  QImage image(scene.sceneRect().size().toSize(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  scene.render(&painter);
  painter.end();
  return image.save(&buffer, "PNG");
}

bool RenderPdf(QGraphicsScene& scene, const QString& title, QBuffer& buffer) {
  QPdfWriter writer(&buffer);
  writer.setTitle(title);
  writer.setCreator("varnholt");
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter;
  if (!painter.begin(&writer)) return false;
  painter.setRenderHint(QPainter::Antialiasing);
  scene.render(&painter);  // scaled to the page, proportions kept
  return painter.end();
}

}  // namespace varnholt::plot
