// SPDX-License-Identifier: GPL-3.0-or-later
// The status label's text after each programming: "DSP Programmed..." and the
// local time of day, written with the user's time separator.
#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

namespace varnholt::ui {

// "DSP Programmed..." directly followed by HH<separator>MM<separator>SS (24-hour clock).
QString ProgrammedStatus(const QTime& time, const QString& separator);

// The character that follows the hour field of the locale's time format; ":"
// when a letter, a blank or quoted text follows it instead.
QString TimeSeparator(const QLocale& locale);

}  // namespace varnholt::ui
