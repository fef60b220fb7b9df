// SPDX-License-Identifier: GPL-3.0-or-later
// The name the report's save dialog proposes: the subject and the date of the
// test, "SUBJECT_2026-12-18.pdf", made safe for a file name.
#pragma once

#include <QDate>
#include <QString>

namespace varnholt::fitting_window {

// Letters, digits, "-" and "_" of `subject` kept, every other run of
// characters one "_", no "_" at either end nor "-" first, at most 64 characters;
// "fitting-report" for a subject with nothing left.
QString ReportFileName(const QString& subject, const QDate& date);

}  // namespace varnholt::fitting_window
