// SPDX-License-Identifier: GPL-3.0-or-later
// The test box's one-page sheet: device, fitting and date; the OSPL90 curve,
// the response at 60 dB SPL (both on log-frequency axes), the input-output
// curve at 2000 Hz and the attack and release envelope, left and right ear
// together; the figures in a table. A4 upright.
#pragma once

#include <QGraphicsScene>
#include <QSize>
#include <memory>

#include "testbox/run_report.h"

namespace varnholt::plot {

// A4 at 150 dots per inch.
inline constexpr QSize TestBoxSheetSize{1240, 1754};

std::unique_ptr<QGraphicsScene> TestBoxSheet(const testbox::TestReport& report);

}  // namespace varnholt::plot
