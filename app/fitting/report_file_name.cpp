// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/report_file_name.h"

namespace varnholt::fitting_window {

namespace {

constexpr qsizetype LongestSubject = 64;

bool Kept(QChar c) { return c.isLetterOrNumber() || c == '-' || c == '_'; }

}  // namespace

QString ReportFileName(const QString& subject, const QDate& date) {
  QString safe;
  for (const QChar c : subject) {
    if (Kept(c)) {
      safe += c;
    } else if (!safe.isEmpty() && !safe.endsWith('_')) {
      safe += '_';
    }
  }
  while (safe.startsWith('-') || safe.startsWith('_')) safe.remove(0, 1);  // no name read as an option
  safe.truncate(LongestSubject);
  while (safe.endsWith('_')) safe.chop(1);
  if (safe.isEmpty()) safe = "fitting-report";
  return QString("%1_%2.pdf").arg(safe, date.toString(Qt::ISODate));
}

}  // namespace varnholt::fitting_window
