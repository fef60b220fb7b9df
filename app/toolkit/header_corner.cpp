// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolkit/header_corner.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace varnholt::ui {

HeaderCorner::HeaderCorner(QWidget* parent) : QWidget(parent) {}

void HeaderCorner::SetText(const QString& text) {
  text_ = text;
  setAccessibleName(text);
  update();
}

QString HeaderCorner::Text() const { return text_; }

void HeaderCorner::paintEvent(QPaintEvent*) {
  QStyleOptionHeader option;
  option.initFrom(this);
  option.rect = rect();
  option.text = text_;
  option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  option.position = QStyleOptionHeader::OnlyOneSection;
  option.orientation = Qt::Vertical;
  QPainter painter(this);
  style()->drawControl(QStyle::CE_Header, &option, &painter, this);
}

}  // namespace varnholt::ui
