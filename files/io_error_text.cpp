// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/io_error_text.h"

#include <cerrno>
#include <cstring>

namespace varnholt {

std::string IoErrorText(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return "File access denied";
    case ENOSPC:
    case EDQUOT:
      return "Disk full";
    default:
      return std::strerror(error);
  }
}

}  // namespace varnholt
