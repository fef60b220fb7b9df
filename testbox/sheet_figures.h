// SPDX-License-Identifier: GPL-3.0-or-later
// The one table of an ear's single figures, in the order every output lists
// them: each figure's JSON key, CSV name, label, unit and place in the ear's
// sheet. The text sheet, the CSV rows, the JSON and the drawn sheet all go
// by it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "testbox/ear_sheet.h"

namespace varnholt::testbox {

struct SheetFigure {
  // In the JSON: the figure's key, inside the object jsonGroup when that is
  // not empty ("thd_percent": {"500": ...}); its note (in the picture's part)
  // under noteKey.
  std::string jsonKey = {}, jsonGroup = {}, noteKey = {};
  std::string csvName = {};                                 // the CSV's measurement column
  std::optional<double> frequencyHz = {}, inputDbSpl = {};  // the CSV's columns, when the figure has one
  std::string label = {};                                   // "HFA full-on gain (50 dB SPL in)"
  std::string unit = {};                                    // "dB SPL"
  // Where the ear's sheet keeps it: a figure of its own, or else the
  // distortion figure thdPercent[distortion].
  Figure EarSheet::*single = nullptr;
  std::size_t distortion = 0;

  Figure& In(EarSheet& ear) const { return single != nullptr ? ear.*single : ear.thdPercent[distortion]; }
  const Figure& In(const EarSheet& ear) const {
    return single != nullptr ? ear.*single : ear.thdPercent[distortion];
  }
};

// The first SummaryFigureCount are the summary figures; the JSON and the CSV
// put the curves after them, and the rest after the curves.
inline constexpr std::size_t SummaryFigureCount = 4;

// Every single figure of an ear's sheet, made once.
const std::vector<SheetFigure>& SheetFigures();

}  // namespace varnholt::testbox
