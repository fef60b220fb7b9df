// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_setup/session_bus.h"

#include <sys/stat.h>

#include <QByteArray>
#include <QtGlobal>

namespace varnholt::qt_setup {

namespace {

bool UserBusIsThere() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (runtime.isEmpty()) return false;
  struct stat status {};
  return stat((runtime + "/bus").constData(), &status) == 0 && S_ISSOCK(status.st_mode);
}

}  // namespace

void KeepSessionBusFromAutolaunching() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || UserBusIsThere()) return;
  qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

}  // namespace varnholt::qt_setup
