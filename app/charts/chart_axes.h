// SPDX-License-Identifier: GPL-3.0-or-later
// The value axes the figures draw on, and series attached to them.
#pragma once

#include <QAbstractSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QString>
#include <QValueAxis>

namespace varnholt::charts {

// A linear axis from `low` to `high` with ticks every `tickInterval`,
// anchored at 0, labelled with plain numbers.
QValueAxis* MakeAxis(const QString& title, double low, double high, double tickInterval);

// A frequency axis on a log scale, as audiograms are read, from `lowHz` to
// `highHz`, with grid lines and labels at the audiometric frequencies in that
// range (125, 250, 500, 750, 1000, 1500, ... 8000 Hz) and at the board's top,
// 12000 Hz. It runs over LogFrequency(hz): series place their points there.
QCategoryAxis* MakeLogFrequencyAxis(const QString& title, double lowHz, double highHz);
double LogFrequency(double hz);

// The log frequency axis of figures per band: from half an octave below the
// lowest band to a little above the highest (the board's top, 12000 Hz).
QCategoryAxis* MakeBandFrequencyAxis();
// Where a band's points go on that axis (1..BandCount).
double BandPlace(int band);

// Adds `series` to the chart and attaches it to `x` and `y` (already on it).
void Attach(QChart& chart, QAbstractSeries* series, QValueAxis* x, QValueAxis* y);

}  // namespace varnholt::charts
