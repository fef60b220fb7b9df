// SPDX-License-Identifier: GPL-3.0-or-later
// Texts of the boxes the event loop and the window show.
#pragma once

#include <QString>

namespace varnholt::ui {

// The message with a full stop appended when its last character comes after
// "." in character order ("Disk full." and "x!" stay as they are).
QString ErrorBoxText(const QString& message);

// The title of every box: the program file's name without its extension,
// the first letter as it is, every letter after it in lower case.
QString ApplicationTitle();
QString TitleFromProgramPath(const QString& programPath);

}  // namespace varnholt::ui
