#include "config/hac_line_reader.h"

#include <string_view>

#include "config/ascii_text.h"
#include "config/hac_file.h"
#include "text/ansi_code_page.h"

namespace varnholt {
namespace {

using Traits = std::streambuf::traits_type;

constexpr Traits::int_type EndOfFileMark = 26;  // Ctrl-Z
constexpr Traits::int_type CarriageReturn = 13;
constexpr Traits::int_type LineFeed = 10;

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string Trimmed(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

int HacLineReader::NextByte() {
  if (ended_ || source_ == nullptr) return -1;
  if (consumed_++ == HacReadLimit) {
    ended_ = true;
    return -1;
  }
  Traits::int_type byte = Traits::eof();
  try {
    byte = source_->sbumpc();
  } catch (...) {
    // A failing read ends the file: loading reports nothing.
  }
  if (byte == Traits::eof() || byte == EndOfFileMark) {
    ended_ = true;
    return -1;
  }
  return byte;
}

std::string HacLineReader::NextLine() {
  char kept[HacLineLimit];
  std::size_t count = 0;
  for (int byte = NextByte(); byte >= 0 && byte != LineFeed; byte = NextByte()) {
    // A CR is dropped wherever it stands: before LF it belongs to the line
    // end, alone it does not count. Past the limit the line is only skipped.
    if (byte == CarriageReturn || count == sizeof kept) continue;
    kept[count++] = static_cast<char>(byte);
  }
  const std::string_view line(kept, count);
  return Trimmed(IsAscii(line) ? std::string(line) : AnsiToUtf8(line));
}

}  // namespace varnholt
