// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/server/server_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "text/control_escapes.h"

namespace varnholt::board::server {

namespace {

// The line with every run of digits as one '#': its kind.
std::string KindOf(const std::string& line) {
  std::string kind;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(line[i])) == 0) {
      kind += line[i];
    } else if (kind.empty() || kind.back() != '#') {
      kind += '#';
    }
  }
  return kind;
}

// A regular file opened for appending, or -1 with errno set.
int OpenForAppending(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

}  // namespace

ServerLog::~ServerLog() {
  Report();
  if (fd_ >= 0) ::close(fd_);
}

std::string ServerLog::Open(const std::filesystem::path& file) {
  const int fd = OpenForAppending(file);
  if (fd < 0) return file.string() + ": " + (errno == EINVAL ? "not a regular file" : std::strerror(errno));
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  file_ = file;
  ::dup2(fd_, STDOUT_FILENO);
  ::dup2(fd_, STDERR_FILENO);
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && info.st_size >= MaxLogBytes) Rotate();
  return {};
}

void ServerLog::Write(const std::string& line) {
  auto kind = KindOf(line);
  if (kind == lastKind_ && runLength_ >= RunLines) {
    if (heldBack_++ == 0) heldSince_ = Clock::now();
    Tick();
    return;
  }
  Report();
  runLength_ = kind == lastKind_ ? runLength_ + 1 : 1;
  lastKind_ = std::move(kind);
  Put(line);
}

std::optional<ServerLog::Clock::time_point> ServerLog::ReportDue() const {
  if (heldBack_ == 0) return std::nullopt;
  return heldSince_ + RepeatReportPeriod;
}

void ServerLog::Tick() {
  if (heldBack_ > 0 && Clock::now() >= heldSince_ + RepeatReportPeriod) Report();
}

void ServerLog::Report() {
  if (heldBack_ == 0) return;
  Put("last message repeated " + std::to_string(heldBack_) + " times");
  heldBack_ = 0;
}

void ServerLog::Put(const std::string& line) {
  // A line is one line, whatever a peer put in the paths it names.
  const std::string text = "varnholt-board: " + EscapeControls(line) + "\n";
  if (fd_ >= 0) {
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && info.st_size + static_cast<std::int64_t>(text.size()) > MaxLogBytes) Rotate();
  }
  [[maybe_unused]] const auto written = ::write(fd_ >= 0 ? fd_ : STDERR_FILENO, text.data(), text.size());
}

void ServerLog::Rotate() {
  auto older = file_;
  older += ".1";
  if (::rename(file_.c_str(), older.c_str()) == 0) {
    const int fresh = OpenForAppending(file_);
    if (fresh >= 0) {
      ::dup2(fresh, STDOUT_FILENO);
      ::dup2(fresh, STDERR_FILENO);
      ::close(fd_);
      fd_ = fresh;
      return;
    }
  }
  // Cannot move it aside: start it afresh in place.
  [[maybe_unused]] const int ignored = ::ftruncate(fd_, 0);
}

}  // namespace varnholt::board::server
