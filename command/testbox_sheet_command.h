// SPDX-License-Identifier: GPL-3.0-or-later
// The sheet of `varnholt testbox -o SHEET`, which varnholt hands over to
// varnholt-plot as `varnholt-plot testbox-sheet -o SHEET` with the run's
// figures as JSON (testbox/report_json.h, with the picture's parts) on its
// standard input: the sheet's name rule and the drawing command, read the
// same by both programs.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "command/command.h"

namespace varnholt::cli {

inline constexpr std::string_view TestBoxSheetCommandName = "testbox-sheet";
// The drawing program reads no more than this from its standard input.
inline constexpr std::size_t SheetFiguresLimit = std::size_t{16} << 20;

// Throws UsageError unless `sheet` ends in .pdf, .png or .svg.
void CheckSheetName(const std::string& sheet);

// testbox-sheet's texts and options with `draw` as its work, given the
// checked name of the sheet.
CommandSpec TestBoxSheetCommand(std::function<void(const std::string& sheet)> draw);

}  // namespace varnholt::cli
