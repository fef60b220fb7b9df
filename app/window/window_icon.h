// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own 32 x 32 icon: two ears' band levels as bars.
#pragma once

#include <QIcon>

namespace varnholt::ui {

QIcon WindowIcon();

}  // namespace varnholt::ui
