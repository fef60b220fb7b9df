// The local time of day and the user's time separator, for the status label.
#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

#include "dsp/program_compressor.h"

namespace varnholt::ui {

// The first character between the hour and the minute fields of the locale's
// time format; ":" when the format has none.
QString TimeSeparator(const QLocale& locale);

TimeOfDay ToTimeOfDay(const QTime& time);

}  // namespace varnholt::ui
