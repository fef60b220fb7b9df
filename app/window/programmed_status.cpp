// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/programmed_status.h"

namespace varnholt::ui {

QString ProgrammedStatus(const QTime& time, const QString& separator) {
  const auto twoDigits = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
  return QStringLiteral("DSP Programmed...") + twoDigits(time.hour()) + separator +
         twoDigits(time.minute()) + separator + twoDigits(time.second());
}

QString TimeSeparator(const QLocale& locale) {
  const QString format = locale.timeFormat(QLocale::LongFormat);
  const qsizetype hour = format.indexOf(QChar(u'h'), 0, Qt::CaseInsensitive);
  if (hour < 0) {
    return QStringLiteral(":");
  }
  qsizetype at = hour;
  while (at < format.size() && (format[at] == u'h' || format[at] == u'H')) {
    ++at;
  }
  if (at >= format.size() || format[at].isLetter() || format[at].isSpace() || format[at] == u'\'') {
    return QStringLiteral(":");
  }
  return QString(format[at]);
}

}  // namespace varnholt::ui
