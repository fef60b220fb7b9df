// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own notes (the offscreen platform, a missing runtime folder, font
// fallbacks) are no concern of someone asking for a picture.
#pragma once

namespace varnholt::qt_setup {

// From now on only Qt's critical and fatal messages reach stderr.
void PassOnOnlyQtErrors();

}  // namespace varnholt::qt_setup
