// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's text for a failed file operation, from its error number.
#pragma once

#include <string>

namespace varnholt {

// "File access denied", "Disk full", or the system's own text; no full stop.
std::string IoErrorText(int error);

}  // namespace varnholt
