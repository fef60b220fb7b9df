#include "config/input_file_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "files/io_error_text.h"
#include "dsp/operation_error.h"

namespace varnholt {
namespace {

[[noreturn]] void FailToOpen(const std::filesystem::path& path, const std::string& reason) {
  throw OperationError("Cannot open \"" + path.string() + "\": " + reason);
}

}  // namespace

InputFileBuffer::InputFileBuffer(const std::filesystem::path& path) {
  // Non-blocking, so naming a pipe cannot hang the open; only regular files are
  // read, so a device or pipe that never ends cannot hold the load forever.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) FailToOpen(path, IoErrorText(errno));
  struct stat status {};
  if (::fstat(fd_, &status) != 0) {
    const int error = errno;
    ::close(fd_);
    FailToOpen(path, IoErrorText(error));
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd_);
    FailToOpen(path, S_ISDIR(status.st_mode) ? IoErrorText(EISDIR) : std::string("Not a regular file"));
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
