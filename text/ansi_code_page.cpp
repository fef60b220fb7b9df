#include "text/ansi_code_page.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace varnholt {
namespace {

// One iconv conversion descriptor for the length of a call.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert to Windows-1252");
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts one chunk; returns false when the input at its start cannot be converted.
  bool Convert(const char*& in, std::size_t& inLeft, std::string& out) {
    char buffer[256];
    while (inLeft > 0) {
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      const std::size_t result = iconv(cd_, const_cast<char**>(&in), &inLeft, &outPtr, &outLeft);
      out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
      if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return false;
      }
    }
    return true;
  }

 private:
  iconv_t cd_;
};

// Length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
std::size_t SequenceLength(unsigned char lead, std::size_t available) {
  std::size_t length = 1;
  if (lead >= 0xF8) length = 1;
  else if (lead >= 0xF0) length = 4;
  else if (lead >= 0xE0) length = 3;
  else if (lead >= 0xC2) length = 2;
  return length <= available ? length : 1;
}

}  // namespace

std::string Utf8ToAnsi(std::string_view utf8) {
  Converter converter("WINDOWS-1252", "UTF-8");
  std::string out;
  const char* in = utf8.data();
  std::size_t inLeft = utf8.size();
  while (!converter.Convert(in, inLeft, out)) {
    const std::size_t skip = SequenceLength(static_cast<unsigned char>(*in), inLeft);
    const auto second = skip == 2 ? static_cast<unsigned char>(in[1]) : 0;
    const bool unassignedControl = static_cast<unsigned char>(*in) == 0xC2 &&
                                   (second == 0x81 || second == 0x8D || second == 0x8F || second == 0x90 || second == 0x9D);
    // The five unassigned bytes come back as the C1 controls AnsiToUtf8 gives them.
    out.push_back(unassignedControl ? static_cast<char>(second) : '?');
    in += skip;
    inLeft -= skip;
  }
  return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
  Converter converter("UTF-8", "WINDOWS-1252");
  std::string out;
  const char* in = ansi.data();
  std::size_t inLeft = ansi.size();
  while (!converter.Convert(in, inLeft, out)) {
    // An unassigned byte (0x81, 0x8D, 0x8F, 0x90, 0x9D): the C1 control of that code.
    const auto byte = static_cast<unsigned char>(*in);
    out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
    out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    ++in;
    --inLeft;
  }
  return out;
}

}  // namespace varnholt
