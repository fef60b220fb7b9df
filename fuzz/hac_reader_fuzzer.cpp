// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the configuration reader and checks what every read
// text must be: at most 20 characters of the file, not starting or ending with
// a character of code 32 or less, and unchanged by a save and a second read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "config/hac_line_reader.h"
#include "config/hac_reader.h"
#include "config/hac_writer.h"

namespace {

// The bytes read in place, with no copy.
class BytesBuffer : public std::streambuf {
 public:
  explicit BytesBuffer(std::string_view bytes) {
    char* begin = const_cast<char*>(bytes.data());
    setg(begin, begin, begin + bytes.size());
  }
};

varnholt::Configuration Read(std::string_view bytes) {
  BytesBuffer buffer(bytes);
  std::istream in(&buffer);
  return varnholt::ReadConfiguration(in);
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

bool IsTrimmed(std::string_view text) {
  return text.empty() || (!IsBlankOrControl(text.front()) && !IsBlankOrControl(text.back()));
}

void Require(bool condition) {
  if (!condition) std::abort();
}

// The saved file holds each text in the code page, as it was before conversion.
void CheckSavedLines(std::string_view file) {
  int lines = 0;
  for (std::size_t end = file.find("\r\n"); end != std::string_view::npos; end = file.find("\r\n")) {
    const std::string_view line = file.substr(0, end);
    Require(line.size() <= static_cast<std::size_t>(varnholt::HacLineLimit));
    Require(IsTrimmed(line));
    file.remove_prefix(end + 2);
    ++lines;
  }
  Require(file.empty() && lines == varnholt::HacLines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const varnholt::Configuration read = Read(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& cell : read.cells) Require(IsTrimmed(cell));
  Require(IsTrimmed(read.attack) && IsTrimmed(read.release) && IsTrimmed(read.kneeCalibration));

  std::ostringstream saved;
  varnholt::WriteConfiguration(saved, read);
  const std::string file = std::move(saved).str();
  CheckSavedLines(file);
  Require(Read(file) == read);
  return 0;
}
