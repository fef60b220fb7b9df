// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_setup/qt_errors_only.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>

namespace varnholt::qt_setup {

namespace {

void KeepOnlyQtErrors(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

void PassOnOnlyQtErrors() { qInstallMessageHandler(KeepOnlyQtErrors); }

}  // namespace varnholt::qt_setup
