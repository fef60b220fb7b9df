// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolkit/error_box_text.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "errors/operation_error.h"

namespace varnholt::ui {

QString ErrorBoxText(const QString& message) {
  return QString::fromStdString(varnholt::ErrorBoxText(message.toStdString()));
}

QString TitleFromProgramPath(const QString& programPath) {
  const QString name = QFileInfo(programPath).completeBaseName();
  return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle() {
  return TitleFromProgramPath(QCoreApplication::applicationFilePath());
}

}  // namespace varnholt::ui
