// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/ansi_code_page.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace varnholt {
namespace {

// Windows-1252 as two tables, made once from iconv's own conversion: every
// byte's UTF-8 text, and every character's byte by code point. The five bytes the
// code page leaves unassigned stand for the C1 controls of the same code.
class CodePage {
 public:
  CodePage() {
    iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert from Windows-1252");
    for (int byte = 0; byte < 256; ++byte) {
      char in = static_cast<char>(byte);
      char* inPtr = &in;
      std::size_t inLeft = 1;
      char* outPtr = utf8_[byte].data();
      std::size_t outLeft = utf8_[byte].size();
      if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        outPtr = utf8_[byte].data();
        *outPtr++ = static_cast<char>(0xC0 | (byte >> 6));
        *outPtr++ = static_cast<char>(0x80 | (byte & 0x3F));
      }
      length_[byte] = static_cast<unsigned char>(outPtr - utf8_[byte].data());
      const char32_t codePoint = CodePointOf(utf8_[byte].data(), length_[byte]);
      if (codePoint >= bytes_.size()) bytes_.resize(codePoint + 1, '?');
      bytes_[codePoint] = static_cast<char>(byte);
    }
    iconv_close(cd);
  }

  // Writes the byte's UTF-8 text (at most 3 bytes) at `out`, copying all
  // four table bytes so the copy has a fixed size; returns the end of it.
  char* PutUtf8(unsigned char byte, char* out) const {
    std::memcpy(out, utf8_[byte].data(), utf8_[byte].size());
    return out + length_[byte];
  }

  // The byte of a non-ASCII character, or '?' when the code page has none.
  char ByteOf(char32_t codePoint) const { return codePoint < bytes_.size() ? bytes_[codePoint] : '?'; }

  // The code point of one well-formed UTF-8 sequence.
  static char32_t CodePointOf(const char* text, std::size_t length) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (length == 1) return lead;
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return value;
  }

 private:
  std::array<std::array<char, 4>, 256> utf8_{};
  std::array<unsigned char, 256> length_{};
  std::vector<char> bytes_;  // by code point, up to the highest in the code page (U+2122)
};

const CodePage& Windows1252() {
  static const CodePage table;
  return table;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the UTF-8 sequence that starts with this byte (1 for a stray byte),
// as far as the text holds it.
std::size_t SequenceLength(unsigned char lead, std::size_t available) {
  std::size_t length = 1;
  if (lead >= 0xF8) length = 1;
  else if (lead >= 0xF0) length = 4;
  else if (lead >= 0xE0) length = 3;
  else if (lead >= 0xC2) length = 2;
  return length <= available ? length : 1;
}

// Whether the sequence of `length` bytes at `text` is well-formed UTF-8: no
// overlong form, no surrogate, nothing past U+10FFFF.
bool IsWellFormed(const unsigned char* text, std::size_t length) {
  if (length == 1) return text[0] < 0x80;
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(text[i])) return false;
  }
  if (length == 3) {
    if (text[0] == 0xE0 && text[1] < 0xA0) return false;
    if (text[0] == 0xED && text[1] >= 0xA0) return false;
  }
  if (length == 4) {
    if (text[0] == 0xF0 && text[1] < 0x90) return false;
    if (text[0] > 0xF4 || (text[0] == 0xF4 && text[1] >= 0x90)) return false;
  }
  return true;
}

}  // namespace

std::string Utf8ToAnsi(std::string_view utf8) {
  const CodePage& page = Windows1252();
  std::string out;
  out.reserve(utf8.size());
  const auto* text = reinterpret_cast<const unsigned char*>(utf8.data());
  std::size_t left = utf8.size();
  while (left > 0) {
    if (text[0] < 0x80) {
      out.push_back(static_cast<char>(text[0]));
      ++text;
      --left;
      continue;
    }
    // A malformed sequence, like a character the code page lacks, becomes one "?".
    const std::size_t length = SequenceLength(text[0], left);
    const bool wellFormed = IsWellFormed(text, length);
    out.push_back(wellFormed ? page.ByteOf(CodePage::CodePointOf(reinterpret_cast<const char*>(text), length)) : '?');
    text += length;
    left -= length;
  }
  return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
  const CodePage& page = Windows1252();
  std::string out(ansi.size() * 3 + 1, '\0');  // room for the last fixed-size copy
  char* end = out.data();
  for (const char byte : ansi) end = page.PutUtf8(static_cast<unsigned char>(byte), end);
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

}  // namespace varnholt
