// SPDX-License-Identifier: GPL-3.0-or-later
// The value axes the figures draw on, and series attached to them.
#pragma once

#include <QAbstractSeries>
#include <QChart>
#include <QString>
#include <QValueAxis>

namespace varnholt::plot {

// A linear axis from `low` to `high` with ticks every `tickInterval`,
// anchored at 0, labelled with plain numbers.
QValueAxis* MakeAxis(const QString& title, double low, double high, double tickInterval);

// Adds `series` to the chart and attaches it to `x` and `y` (already on it).
void Attach(QChart& chart, QAbstractSeries* series, QValueAxis* x, QValueAxis* y);

}  // namespace varnholt::plot
