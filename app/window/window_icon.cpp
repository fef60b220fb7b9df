// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/window_icon.h"

#include <QPainter>
#include <QPixmap>
#include <array>

namespace varnholt::ui {

QIcon WindowIcon() {
  constexpr int size = 32;
  constexpr std::array<int, 7> levels{10, 16, 22, 26, 22, 16, 10};
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.fillRect(0, 0, size, size, Qt::darkBlue);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const int left = 2 + static_cast<int>(i) * 4;
    painter.fillRect(left, size - 3 - levels[i], 3, levels[i], i < 4 ? Qt::blue : Qt::red);
    painter.fillRect(left, size - 3 - levels[i], 3, 2, Qt::yellow);
  }
  painter.end();
  return QIcon(pixmap);
}

}  // namespace varnholt::ui
