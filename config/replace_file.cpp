#include "config/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "config/io_error_text.h"
#include "dsp/operation_error.h"

namespace varnholt {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(int error) { throw OperationError(IoErrorText(error)); }

// The file a save really writes: the end of a chain of links, or the path itself.
fs::path ResolvedTarget(const fs::path& target) {
  std::error_code error;
  if (!fs::is_symlink(target, error)) return target;
  fs::path resolved = fs::weakly_canonical(target, error);
  return error ? target : resolved;
}

// The mode of the file being replaced, or nothing when there is none yet.
std::optional<mode_t> ExistingMode(const fs::path& target) {
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0) {
    if (errno == ENOENT) return std::nullopt;
    Fail(errno);
  }
  if (S_ISDIR(status.st_mode)) Fail(EISDIR);
  if (!S_ISREG(status.st_mode)) throw OperationError("Not a regular file");
  return status.st_mode & 07777;
}

// A hidden name beside the target's, such as ".TEMP.HAC.123456.tmp".
std::string TemporaryName(const fs::path& target, unsigned number) {
  std::string name(".");
  name += target.filename().string();
  name += '.';
  name += std::to_string(number % 1000000);
  name += ".tmp";
  return name;
}

// A new, exclusively created file beside the target that is removed again
// unless it was renamed over the target.
class TemporaryFile {
 public:
  TemporaryFile(const fs::path& target, const FileCalls& calls) : calls_(calls) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::random_device random;
    constexpr int Attempts = 100;
    for (int attempt = 0; attempt < Attempts && fd_ < 0; ++attempt) {
      path_ = folder / TemporaryName(target, random());
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno != EEXIST) Fail(errno);
    }
    if (fd_ < 0) Fail(EEXIST);
  }
  ~TemporaryFile() {
    if (fd_ >= 0) calls_.close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void SetMode(mode_t mode) {
    if (::fchmod(fd_, mode) != 0) Fail(errno);
  }

  void Write(std::string_view contents) {
    while (!contents.empty()) {
      const ssize_t written = calls_.write(fd_, contents.data(), contents.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) Fail(errno);
      if (written == 0) Fail(EIO);
      contents.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  void SyncAndClose() {
    if (calls_.fsync(fd_) != 0) Fail(errno);
    const int fd = fd_;
    fd_ = -1;  // closed even when close reports a failure
    if (calls_.close(fd) != 0) Fail(errno);
  }

  void RenameOver(const fs::path& target) {
    if (calls_.rename(path_.c_str(), target.c_str()) != 0) Fail(errno);
    renamed_ = true;
  }

 private:
  const FileCalls& calls_;
  fs::path path_;
  int fd_ = -1;
  bool renamed_ = false;
};

// Makes the rename itself durable. The new contents are already in place, so
// a failure here is not reported: the save has happened.
void SyncFolderOf(const fs::path& target) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void ReplaceFileContents(const fs::path& target, std::string_view contents, const FileCalls& calls) {
  const fs::path resolved = ResolvedTarget(target);
  const std::optional<mode_t> oldMode = ExistingMode(resolved);
  if (!resolved.has_filename()) Fail(ENOENT);

  TemporaryFile file(resolved, calls);
  if (oldMode) file.SetMode(*oldMode);
  file.Write(contents);
  file.SyncAndClose();
  file.RenameOver(resolved);
  SyncFolderOf(resolved);
}

}  // namespace varnholt
