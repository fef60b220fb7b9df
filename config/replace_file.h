// Replacing a file's contents so that it ends up holding either its old or its
// new contents, never a part of them.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace varnholt {

// The system calls a replacement makes once its temporary file exists; tests
// hand in ones that fail.
struct FileCalls {
  ssize_t (*write)(int fd, const void* data, size_t size) = ::write;
  int (*fsync)(int fd) = ::fsync;
  int (*close)(int fd) = ::close;
  int (*rename)(const char* from, const char* to) = ::rename;
};

// Writes the contents to a new file beside the target, syncs it to disk and
// renames it over the target; a symbolic link is followed, not replaced. A new
// file gets the usual mode (0666 less the umask), a replaced one keeps its mode.
// On failure the temporary file is removed, the target is left as it was, and
// OperationError carries IoErrorText of the failure.
void ReplaceFileContents(const std::filesystem::path& target, std::string_view contents,
                         const FileCalls& calls = {});

}  // namespace varnholt
