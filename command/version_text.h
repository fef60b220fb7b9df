// SPDX-License-Identifier: GPL-3.0-or-later
// What `--version` prints: the program, its version, the copyright and the licence.
#pragma once

#include <string>

namespace varnholt::cli {

// "varnholt 1.0.0\nCopyright ...\n..." for the named program.
std::string VersionText(const std::string& program);

}  // namespace varnholt::cli
