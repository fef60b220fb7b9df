// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <random>
#include <string>

#include "errors/operation_error.h"
#include "files/io_error_text.h"

namespace varnholt {
namespace {

namespace fs = std::filesystem;

constexpr int MostLinksFollowed = 40;  // as the kernel's own limit
constexpr int TemporaryNameAttempts = 100;

[[noreturn]] void Fail(int error) { throw OperationError(IoErrorText(error)); }

fs::path FolderOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// The kernel's protected-symlinks rule, which our own following of links
// would bypass: in a folder that is sticky and open to all (such as /tmp), a
// link is followed only for its owner or when the folder's owner owns it, so
// that another user cannot aim our write at a file of ours.
void RequireLinkWeMayFollow(const fs::path& link, const struct stat& status) {
  struct stat folder {};
  if (::stat(FolderOf(link).c_str(), &folder) != 0) Fail(errno);
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  if (shared && status.st_uid != ::geteuid() && status.st_uid != folder.st_uid) {
    throw OperationError("Link of another user in a shared folder not followed");
  }
}

// The file a write really replaces: the end of a chain of links (which need
// not exist yet), or the path itself.
fs::path ResolvedTarget(const fs::path& target) {
  fs::path path = target;
  for (int followed = 0; followed <= MostLinksFollowed; ++followed) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno == ENOENT) return path;
      Fail(errno);
    }
    if (!S_ISLNK(status.st_mode)) return path;
    RequireLinkWeMayFollow(path, status);
    std::error_code error;
    const fs::path link = fs::read_symlink(path, error);
    if (error) Fail(error.value());
    path = link.is_absolute() ? link : FolderOf(path) / link;
  }
  Fail(ELOOP);
}

// What a replacement keeps of the file it replaces.
struct Existing {
  mode_t mode;
  uid_t owner;
  gid_t group;
};

std::optional<Existing> CheckedExisting(const fs::path& target) {
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0) {
    if (errno == ENOENT) return std::nullopt;
    Fail(errno);
  }
  if (S_ISDIR(status.st_mode)) Fail(EISDIR);
  if (!S_ISREG(status.st_mode)) throw OperationError("Not a regular file");
  // Root may write anything; a file that nobody may write is still kept.
  if ((status.st_mode & 0222) == 0) Fail(EACCES);
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) Fail(errno);
  return Existing{static_cast<mode_t>(status.st_mode & 07777), status.st_uid, status.st_gid};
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

// Makes the rename itself durable. The new contents are already in place, so
// a failure here is not reported: the replacement has happened.
void SyncFolderOf(const fs::path& target) {
  const int fd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

ReplacementFile::ReplacementFile(const fs::path& target, const FileCalls& calls)
    : calls_(calls), target_(ResolvedTarget(target)) {
  const std::optional<Existing> existing = CheckedExisting(target_);
  if (!target_.has_filename()) Fail(ENOENT);

  std::random_device random;
  for (int attempt = 0; attempt < TemporaryNameAttempts && fd_ < 0; ++attempt) {
    temporary_ = FolderOf(target_) / TemporaryName(target_, random());
    // Registered before it exists, so no signal finds it unregistered.
    live_.emplace(temporary_);
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    const int error = errno;
    live_.reset();
    temporary_.clear();
    if (error != EEXIST) Fail(error);
  }
  if (fd_ < 0) Fail(EEXIST);

  if (existing) {
    // Only root may give a file away; anybody else keeps what the system allows.
    if (::fchown(fd_, existing->owner, existing->group) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), existing->group);
    if (::fchmod(fd_, existing->mode) != 0) {
      const int error = errno;
      Discard();
      Fail(error);
    }
  }
}

ReplacementFile::~ReplacementFile() { Discard(); }

void ReplacementFile::Discard() {
  if (fd_ >= 0) calls_.close(fd_);
  fd_ = -1;
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  live_.reset();
}

void ReplacementFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = calls_.write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) Fail(errno);
    if (written == 0) Fail(EIO);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void ReplacementFile::Commit() {
  if (calls_.fsync(fd_) != 0) Fail(errno);
  const int fd = fd_;
  fd_ = -1;  // closed even when close reports a failure
  if (calls_.close(fd) != 0) Fail(errno);
  if (calls_.rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno);
  committed_ = true;
  live_.reset();
  SyncFolderOf(target_);
}

void ReplaceFileContents(const fs::path& target, std::string_view contents, const FileCalls& calls) {
  ReplacementFile file(target, calls);
  file.Write(contents);
  file.Commit();
}

}  // namespace varnholt
