// SPDX-License-Identifier: GPL-3.0-or-later
// The vertical level scroll bar: -HighestLevelDbSpl at the top, 0 at the
// bottom, starting at 0; arrows, track clicks and page keys all move it by 1; takes focus.
#pragma once

#include <QScrollBar>

#include "tables/level_limits.h"

namespace varnholt::ui {

class LevelScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  static constexpr int Top = -HighestLevelDbSpl;
  static constexpr int Bottom = 0;

  explicit LevelScrollBar(QWidget* parent);

 signals:
  // Once per real change of the position, including each step of a thumb drag.
  void Change(int position);
};

}  // namespace varnholt::ui
