// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/wire/socket_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace varnholt::board::wire {

namespace {

const char* NonEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

std::filesystem::path BoardSocketPath() {
  if (const char* socket = NonEmpty("VARNHOLT_BOARD_SOCKET")) return socket;
  if (const char* runtime = NonEmpty("XDG_RUNTIME_DIR")) return std::filesystem::path(runtime) / "varnholt" / "board.sock";
  return std::filesystem::path("/tmp") / ("varnholt-" + std::to_string(::geteuid())) / "board.sock";
}

std::string PrepareSocketFolder(const std::filesystem::path& socket) {
  auto folder = socket.parent_path();
  if (folder.empty()) folder = ".";
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return "cannot make the folder " + folder.string() + ": " + std::strerror(errno);
  }
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return folder.string() + ": " + std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return folder.string() + " is not a folder";
  if (info.st_uid != ::geteuid()) return folder.string() + " belongs to another user";
  if ((info.st_mode & 077) != 0) return folder.string() + " is open to other users (its mode must be 0700)";
  return {};
}

}  // namespace varnholt::board::wire
