#include "app/toolkit/level_scroll_bar.h"

namespace varnholt::ui {

LevelScrollBar::LevelScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
  setRange(Top, Bottom);
  setValue(Bottom);
  setSingleStep(1);
  setPageStep(1);
  setTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QStringLiteral("Level"));
  connect(this, &QScrollBar::valueChanged, this, &LevelScrollBar::Change);
}

}  // namespace varnholt::ui
