// SPDX-License-Identifier: GPL-3.0-or-later
// A file opened for reading, as a stream buffer with a fixed 4 KiB buffer.
#pragma once

#include <array>
#include <filesystem>
#include <streambuf>

namespace varnholt {

class InputFileBuffer : public std::streambuf {
 public:
  // Throws OperationError `Cannot open "<path>": <reason>` when the file cannot
  // be opened or is a folder.
  explicit InputFileBuffer(const std::filesystem::path& path);
  ~InputFileBuffer() override;
  InputFileBuffer(const InputFileBuffer&) = delete;
  InputFileBuffer& operator=(const InputFileBuffer&) = delete;

 protected:
  // A read failure counts as the end of the file.
  int_type underflow() override;

 private:
  int fd_ = -1;
  std::array<char, 4096> buffer_{};
};

}  // namespace varnholt
