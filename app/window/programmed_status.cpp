// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/programmed_status.h"

namespace varnholt::ui {

namespace {

// `what` directly followed by the time of day, as "DSP Programmed..." is.
QString Stamped(const QString& what, const QTime& time, const QString& separator) {
  const auto twoDigits = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
  return what + twoDigits(time.hour()) + separator + twoDigits(time.minute()) + separator + twoDigits(time.second());
}

}  // namespace

QString ProgrammedStatus(const QTime& time, const QString& separator) {
  return Stamped(QStringLiteral("DSP Programmed..."), time, separator);
}

std::optional<QString> StatusAfter(const ExchangeSeen& exchange, const QTime& time, const QString& separator) {
  switch (exchange.outcome) {
    case ExchangeOutcome::Done:
      if (exchange.programming) return ProgrammedStatus(time, separator);
      if (exchange.boardRestarted) return Stamped(QStringLiteral("DSP restarted, holds no program..."), time, separator);
      return std::nullopt;
    case ExchangeOutcome::NoProgram:
      return Stamped(exchange.programming ? QStringLiteral("DSP not programmed: no DSP program file loaded...")
                                          : QStringLiteral("DSP has no program file loaded..."),
                     time, separator);
    case ExchangeOutcome::LinkLost:
      return Stamped(exchange.programming ? QStringLiteral("DSP not programmed: no board answers...")
                                          : QStringLiteral("DSP not reached: no board answers..."),
                     time, separator);
  }
  return std::nullopt;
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
