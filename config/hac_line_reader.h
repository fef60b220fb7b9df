// Reads a configuration file one line at a time, keeping at most 20 characters
// of each line and never more, and reading at most HacReadLimit bytes in all:
// neither the memory used nor the time taken grows with the input.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

namespace varnholt {

class HacLineReader {
 public:
  // A null buffer reads as an empty file.
  explicit HacLineReader(std::streambuf* source) : source_(source) {}

  // The next line as UTF-8, trimmed of characters of code 32 or less at both
  // ends; empty once the file has ended.
  std::string NextLine();

 private:
  // The next byte of the file, or -1 at its end (real end, read failure,
  // Ctrl-Z, or HacReadLimit bytes read).
  int NextByte();

  std::streambuf* source_;
  std::size_t consumed_ = 0;
  bool ended_ = false;
};

}  // namespace varnholt
