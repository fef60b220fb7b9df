// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_setup/offscreen_without_display.h"

#include <QByteArray>
#include <QtGlobal>

namespace varnholt::qt_setup {

void ChooseOffscreenWithoutDisplay() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
}

}  // namespace varnholt::qt_setup
