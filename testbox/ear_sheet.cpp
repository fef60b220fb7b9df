// SPDX-License-Identifier: GPL-3.0-or-later
#include "testbox/ear_sheet.h"

namespace varnholt::testbox {

Figure GainOf(const CurvePoint& point) {
  if (!point.outputDbSpl.value) return point.outputDbSpl;
  return Figure::Of(*point.outputDbSpl.value - point.inputDbSpl);
}

}  // namespace varnholt::testbox
