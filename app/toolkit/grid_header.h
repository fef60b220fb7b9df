// SPDX-License-Identifier: GPL-3.0-or-later
// A header view of fixed thickness (the width of a vertical header, the height
// of a horizontal one) whose sections cannot be clicked, resized or moved.
#pragma once

#include <QHeaderView>

namespace varnholt::ui {

class GridHeader : public QHeaderView {
  Q_OBJECT

 public:
  GridHeader(Qt::Orientation orientation, int thickness, QWidget* parent);

  QSize sizeHint() const override;

 private:
  int thickness_;
};

}  // namespace varnholt::ui
