// SPDX-License-Identifier: GPL-3.0-or-later
// A whole test-box run: which device, which fitting, when, and each ear's
// sheet (an ear not asked for has none).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "testbox/ear_sheet.h"

namespace varnholt::testbox {

struct TestReport {
  std::string device;   // "engine", "board" or "jack"
  std::string fitting;  // the fitting file as given, or empty when none
  std::string date;     // local time, "YYYY-MM-DD HH:MM"
  double signalSeconds = 0.0;
  std::array<std::optional<EarSheet>, 2> ears;  // left, right
};

}  // namespace varnholt::testbox
