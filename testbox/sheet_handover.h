// SPDX-License-Identifier: GPL-3.0-or-later
// How `varnholt testbox -o SHEET` hands its figures to the drawing program:
// varnholt-plot is started as `varnholt-plot SheetArgument SHEET` with the
// report as JSON (testbox/report_json.h, with the picture's parts) on its
// standard input.
#pragma once

#include <cstddef>

namespace varnholt::testbox {

inline constexpr const char* SheetArgument = "--testbox-sheet";
// The drawing program reads no more than this from its standard input.
inline constexpr std::size_t SheetJsonLimit = std::size_t{16} << 20;

}  // namespace varnholt::testbox
