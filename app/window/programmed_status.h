// SPDX-License-Identifier: GPL-3.0-or-later
// The status label's text after an exchange with the board: what the board
// holds as far as the exchange tells, and the local time of day, written
// with the user's time separator.
#pragma once

#include <QLocale>
#include <QString>
#include <QTime>
#include <optional>

#include "dsp/dsp_link.h"

namespace varnholt::ui {

// "DSP Programmed..." directly followed by HH<separator>MM<separator>SS (24-hour clock).
QString ProgrammedStatus(const QTime& time, const QString& separator);

// What an exchange leaves the status saying. A programming that went through
// says ProgrammedStatus; one that did not says why. Any other exchange
// (a read, Mute, 0 dB Gain) leaves the status as it was when it went through
// on the same board, and says so when it found the board started afresh (it
// then holds no program), without a program file, or not answering.
// Nothing when the status stays.
struct ExchangeSeen {
  ExchangeOutcome outcome = ExchangeOutcome::Done;
  bool programming = false;
  bool boardRestarted = false;
};
std::optional<QString> StatusAfter(const ExchangeSeen& exchange, const QTime& time, const QString& separator);

// The character that follows the hour field of the locale's time format; ":"
// when a letter, a blank or quoted text follows it instead.
QString TimeSeparator(const QLocale& locale);

}  // namespace varnholt::ui
