// The local time of day and the user's time separator, for the status label.
#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

#include "dsp/program_compressor.h"

namespace varnholt::ui {

// The character that follows the hour field of the locale's time format; ":"
// when a letter, a blank or quoted text follows it instead.
QString TimeSeparator(const QLocale& locale);

TimeOfDay ToTimeOfDay(const QTime& time);

}  // namespace varnholt::ui
