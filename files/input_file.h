// SPDX-License-Identifier: GPL-3.0-or-later
// An input file opened so that it can never hold the program up: the open
// does not wait (a FIFO without a writer, a device), and only a regular file
// is kept, so every read ends.
//
//   InputFile file(path);                        // throws OperationError
//   const std::string text = file.Read(Limit + 1);   // then: too big when size() > Limit
//   SndfileHandle sound(file.Release(), true);   // or hand the descriptor on
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace varnholt {

class InputFile {
 public:
  // Throws OperationError with IoErrorText of the failure (EISDIR's text for
  // a folder), or "Not a regular file" for a FIFO, device or socket.
  explicit InputFile(const std::filesystem::path& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  int Descriptor() const { return fd_; }
  // Hands the descriptor to a new owner, who closes it.
  int Release();
  // Up to `limit` bytes from the current position; fewer at the end of the
  // file. Throws OperationError when a read fails.
  std::string Read(std::size_t limit);

 private:
  int fd_ = -1;
};

}  // namespace varnholt
