// SPDX-License-Identifier: GPL-3.0-or-later
// Where the picture programs (varnholt-plot, varnholt-monitor --screenshot)
// draw when no display is there.
#pragma once

namespace varnholt::qt_setup {

// A QT_QPA_PLATFORM the caller set is kept; when none is set and neither
// DISPLAY nor WAYLAND_DISPLAY names a display, Qt draws on the offscreen
// platform. Call before the QApplication is made.
void ChooseOffscreenWithoutDisplay();

}  // namespace varnholt::qt_setup
