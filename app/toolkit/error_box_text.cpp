#include "app/toolkit/error_box_text.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace varnholt::ui {

QString ErrorBoxText(const QString& message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
    return message + QLatin1Char('.');
  }
  return message;
}

QString TitleFromProgramPath(const QString& programPath) {
  const QString name = QFileInfo(programPath).completeBaseName();
  return name.left(1).toUpper() + name.mid(1).toLower();
}

QString ApplicationTitle() {
  return TitleFromProgramPath(QCoreApplication::applicationFilePath());
}

}  // namespace varnholt::ui
