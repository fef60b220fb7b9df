// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolkit/level_scroll_bar.h"

#include <QProxyStyle>

namespace varnholt::ui {

namespace {

// Some styles make a left click on the track jump to the clicked spot; here a
// track click always moves by one step, whatever the desktop's style.
class StepTrackStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_ScrollBar_LeftClickAbsolutePosition) {
      return 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

LevelScrollBar::LevelScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
  auto* style = new StepTrackStyle;
  style->setParent(this);
  setStyle(style);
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
