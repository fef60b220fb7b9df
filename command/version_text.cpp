// SPDX-License-Identifier: GPL-3.0-or-later
#include "command/version_text.h"

namespace varnholt::cli {

std::string VersionText(const std::string& program) {
  return program + " " + VARNHOLT_VERSION +
         "\n"
         "Copyright (C) 2026 The Varnholt Compression developers.\n"
         "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace varnholt::cli
