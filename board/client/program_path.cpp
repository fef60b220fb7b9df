// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/client/program_path.h"

#include <filesystem>

#include "text/ansi_code_page.h"

namespace varnholt::board::client {

std::string ProgramPathFromLengthPrefixed(const unsigned char* lengthPrefixedPath) {
  const std::string ansi(reinterpret_cast<const char*>(lengthPrefixedPath) + 1, lengthPrefixedPath[0]);
  std::filesystem::path path(AnsiToUtf8(ansi));
  std::error_code ignored;
  if (!path.empty()) path = std::filesystem::absolute(path, ignored);
  return path.string();
}

}  // namespace varnholt::board::client
