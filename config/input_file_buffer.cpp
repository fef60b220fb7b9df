// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/input_file_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "errors/operation_error.h"
#include "files/input_file.h"

namespace varnholt {

InputFileBuffer::InputFileBuffer(const std::filesystem::path& path) {
  try {
    fd_ = InputFile(path).Release();
  } catch (const OperationError& error) {
    throw OperationError("Cannot open \"" + path.string() + "\": " + error.what());
  }
}

InputFileBuffer::~InputFileBuffer() { ::close(fd_); }

InputFileBuffer::int_type InputFileBuffer::underflow() {
  ssize_t count = 0;
  do {
    count = ::read(fd_, buffer_.data(), buffer_.size());
  } while (count < 0 && errno == EINTR);
  if (count <= 0) return traits_type::eof();
  setg(buffer_.data(), buffer_.data(), buffer_.data() + count);
  return traits_type::to_int_type(buffer_[0]);
}

}  // namespace varnholt
