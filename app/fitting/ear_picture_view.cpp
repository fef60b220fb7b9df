// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/ear_picture_view.h"

#include "app/ears/ear_style.h"

namespace varnholt::fitting_window {

EarPictureView::EarPictureView(Ear ear, const QString& what, QWidget* parent) : QWidget(parent), ear_(ear) {
  setAccessibleName(ui::EarTitle(ear) + " " + what);
  setFocusPolicy(Qt::TabFocus);
  Describe({});
}

void EarPictureView::SetNote(const QString& note) {
  note_ = note;
  Refresh();
}

void EarPictureView::Refresh() {
  Describe(FigureTexts());
  update();
}

void EarPictureView::Describe(QStringList figureTexts) {
  if (!note_.isEmpty()) figureTexts.prepend(note_);
  setAccessibleDescription(figureTexts.isEmpty() ? QString("Not measured") : figureTexts.join("; "));
}

void EarPictureView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter, QRectF(rect()));
  if (hasFocus()) {
    painter.setPen(QPen(palette().highlight().color(), 2.0));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
  }
}

}  // namespace varnholt::fitting_window
