// SPDX-License-Identifier: GPL-3.0-or-later
// The one way this program writes a file: the new contents go to a new hidden
// file beside the target, which is synced and renamed over the target only
// once it is complete, so the target always holds either its old or its new
// contents, never a part of them.
//
//   ReplaceFileContents("fitting.HAC", text);    // contents already in memory
//
//   ReplacementFile file("out.wav");             // contents written piece by piece
//   file.Write(bytes);                           // or write to file.Descriptor()
//   file.Commit();                               // sync, close, rename, sync the folder
//   // Leaving the scope without Commit() removes the temporary file.
//
// The target:
// - a symbolic link (or a chain of them) is followed and the file at its end
//   replaced; the link stays. A dangling link gets its target created. As the
//   kernel's protected-symlinks rule has it, a link in a folder that is sticky
//   and open to all (/tmp) is refused unless we or the folder's owner own it.
// - a folder is refused (EISDIR's text); a device, FIFO or socket is refused
//   as "Not a regular file" and never opened.
// - an existing file keeps its mode and, where the system lets us, its owner
//   and group; a new one gets 0666 less the umask.
// - a file with no write bit at all, or one the caller may not write, is
//   refused as "File access denied", even for root.
// Every failure throws OperationError with IoErrorText of its cause ("File
// access denied", "Disk full", or the system's text), leaves the target as it
// was and removes the temporary file. While a temporary file exists, SIGINT,
// SIGTERM and SIGHUP remove it and end the program (see live_temporaries.h).
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "files/live_temporaries.h"

namespace varnholt {

// The system calls a replacement makes once its temporary file exists; tests
// hand in ones that fail.
struct FileCalls {
  ssize_t (*write)(int fd, const void* data, size_t size) = ::write;
  int (*fsync)(int fd) = ::fsync;
  int (*close)(int fd) = ::close;
  int (*rename)(const char* from, const char* to) = ::rename;
};

class ReplacementFile {
 public:
  // Checks the target and creates the temporary file.
  explicit ReplacementFile(const std::filesystem::path& target, const FileCalls& calls = {});
  // Removes the temporary file unless Commit() succeeded.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // The temporary file, open for writing, until Commit(). Whoever writes to it
  // directly checks those writes; it must not close it.
  int Descriptor() const { return fd_; }
  // Writes all of `bytes`.
  void Write(std::string_view bytes);
  // Syncs and closes the temporary file and renames it over the target.
  void Commit();

 private:
  // Closes and removes the temporary file unless it was committed.
  void Discard();

  FileCalls calls_;
  std::filesystem::path target_;  // the file at the end of any links
  std::filesystem::path temporary_;
  int fd_ = -1;
  bool committed_ = false;
  std::optional<LiveTemporary> live_;
};

void ReplaceFileContents(const std::filesystem::path& target, std::string_view contents,
                         const FileCalls& calls = {});

}  // namespace varnholt
