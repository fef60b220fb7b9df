// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology hears from an ear grid: Qt's own table, except
// for the top-left corner, which Qt leaves without a name and which here
// reads the corner's text (the frequency row's label).
#pragma once

namespace varnholt::ui {

// Installs the accessibility factory for StringGrid; later calls do nothing.
void InstallGridAccessibility();

}  // namespace varnholt::ui
