// SPDX-License-Identifier: GPL-3.0-or-later
// A real file system that is small enough to fill: a tmpfs of a few KiB
// mounted on a fresh folder (root only), unmounted and removed at the end.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace varnholt::test_support {

class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::size_t bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnholt-small-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      reason_ = std::string("cannot make a folder: ") + std::strerror(errno);
      return;
    }
    path_ = pattern;
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("varnholt-test", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      reason_ = std::string("cannot mount a small tmpfs (needs root): ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    if (!path_.empty()) ::rmdir(path_.c_str());
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  // Why it could not be mounted.
  const std::string& Reason() const { return reason_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Fills the file system up to its last few bytes with a file named `name`.
  void Fill(const std::string& name) const {
    const int fd = ::open((path_ / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string chunk(512, 'x');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    ::close(fd);
  }

 private:
  std::filesystem::path path_;
  std::string reason_;
  bool mounted_ = false;
};

}  // namespace varnholt::test_support
