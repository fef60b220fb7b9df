#include "app/window/time_of_day.h"

namespace varnholt::ui {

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

TimeOfDay ToTimeOfDay(const QTime& time) {
  return TimeOfDay{.hour = time.hour(), .minute = time.minute(), .second = time.second()};
}

}  // namespace varnholt::ui
