// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/hac_line_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "config/ascii_text.h"
#include "text/ansi_code_page.h"

namespace varnholt {
namespace {

constexpr char EndOfFileMark = 26;  // Ctrl-Z
constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

// Codes 32 and below are the same in Windows-1252 and UTF-8, and no other
// character's bytes fall there, so the line is trimmed before conversion.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool HacLineReader::Refill() {
  if (source_ == nullptr || consumed_ >= HacReadLimit) return false;
  std::streamsize count = 0;
  try {
    count = source_->sgetn(chunk_.data(), static_cast<std::streamsize>(std::min(chunk_.size(), HacReadLimit - consumed_)));
  } catch (...) {
    // A failing read ends the file: loading reports nothing.
  }
  if (count <= 0) return false;
  position_ = 0;
  filled_ = static_cast<std::size_t>(count);
  consumed_ += filled_;
  return true;
}

std::string HacLineReader::NextLine() {
  if (ended_) return {};
  char kept[HacLineLimit];
  std::size_t count = 0;
  while (true) {
    if (position_ == filled_ && !Refill()) {
      ended_ = true;
      break;
    }
    const char* piece = chunk_.data() + position_;
    const std::size_t available = filled_ - position_;
    const auto* lineFeed = static_cast<const char*>(std::memchr(piece, LineFeed, available));
    std::size_t length = lineFeed != nullptr ? static_cast<std::size_t>(lineFeed - piece) : available;
    const auto* endMark = static_cast<const char*>(std::memchr(piece, EndOfFileMark, length));
    if (endMark != nullptr) length = static_cast<std::size_t>(endMark - piece);
    // A CR is dropped wherever it stands: before LF it belongs to the line
    // end, alone it does not count. Past the limit the line is only skipped.
    for (std::size_t i = 0; i < length && count < sizeof kept; ++i) {
      if (piece[i] != CarriageReturn) kept[count++] = piece[i];
    }
    position_ += length;
    if (endMark != nullptr) {
      ended_ = true;
      break;
    }
    if (lineFeed != nullptr) {
      ++position_;
      break;
    }
  }
  const std::string_view line = Trimmed(std::string_view(kept, count));
  return IsAscii(line) ? std::string(line) : AnsiToUtf8(line);
}

}  // namespace varnholt
