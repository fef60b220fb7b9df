// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a configuration file one line at a time, keeping at most 20 characters
// of each line and never more, and reading at most HacReadLimit bytes in all:
// neither the memory used nor the time taken grows with the input.
#pragma once

#include <array>
#include <cstddef>
#include <streambuf>
#include <string>

namespace varnholt {

// Characters kept of a line.
inline constexpr int HacLineLimit = 20;
// A reader looks at no more than the first MiB of a file (195 lines of 20
// characters take 4 KiB); whatever lies past it counts as past the end.
inline constexpr std::size_t HacReadLimit = 1024 * 1024;

class HacLineReader {
 public:
  // A null buffer reads as an empty file.
  explicit HacLineReader(std::streambuf* source) : source_(source) {}

  // The next line as UTF-8, trimmed of characters of code 32 or less at both
  // ends; empty once the file has ended.
  std::string NextLine();

 private:
  // Takes the next piece of the file into the chunk; false at its end (real
  // end, read failure, or HacReadLimit bytes read).
  bool Refill();

  std::streambuf* source_;
  std::array<char, 4096> chunk_{};
  std::size_t position_ = 0;  // in the chunk
  std::size_t filled_ = 0;    // bytes in the chunk
  std::size_t consumed_ = 0;  // bytes taken from the file
  bool ended_ = false;
};

}  // namespace varnholt
