// SPDX-License-Identifier: GPL-3.0-or-later
// A top-level window whose border cannot be dragged but which can still be
// maximised, minimised, moved and closed.
#pragma once

class QWidget;

namespace varnholt::ui {

// On X11, tells the window manager through the Motif hints that the window
// offers every function but resizing, and every decoration but resize handles.
// Other platforms have no such hint; there the call does nothing. Call it once
// the native window exists and before it is mapped (e.g. from the first show event).
void KeepBorderFixed(QWidget& window);

}  // namespace varnholt::ui
