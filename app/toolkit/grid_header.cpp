// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolkit/grid_header.h"

namespace varnholt::ui {

GridHeader::GridHeader(Qt::Orientation orientation, int thickness, QWidget* parent)
    : QHeaderView(orientation, parent), thickness_(thickness) {
  setSectionsClickable(false);
  setSectionsMovable(false);
  setHighlightSections(false);
  setMinimumSectionSize(1);
  setSectionResizeMode(QHeaderView::Fixed);
  if (orientation == Qt::Horizontal) {
    setFixedHeight(thickness);
  } else {
    setFixedWidth(thickness);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
}

QSize GridHeader::sizeHint() const {
  QSize size = QHeaderView::sizeHint();
  if (orientation() == Qt::Horizontal) {
    size.setHeight(thickness_);
  } else {
    size.setWidth(thickness_);
  }
  return size;
}

}  // namespace varnholt::ui
