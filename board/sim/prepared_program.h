// SPDX-License-Identifier: GPL-3.0-or-later
// A DSP program file made ready to run: its two stimuli made once (noise
// loops generated, sound files read), for any number of boards to start
// from, and a stamp of every file it read, taken before reading, to tell
// whether those files changed since.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/sim/stimulus.h"

namespace varnholt::board {

// What a file was: same stamp, same contents (short of a writer that keeps
// size and both times).
struct FileStamp {
  std::filesystem::path path;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified {}, changed {};
};

struct PreparedProgram {
  // Played through Restarted(), never directly.
  std::unique_ptr<const Stimulus> left, right;
  // The program file first, then the sound files it names.
  std::vector<FileStamp> files;
};

// Nothing when the program file cannot be used (see Board::Load); `problem`,
// when given, then says why.
std::shared_ptr<const PreparedProgram> PrepareProgram(const std::filesystem::path& programFile,
                                                      std::string* problem = nullptr);

// True while every file `program` read still has its stamp.
bool Unchanged(const PreparedProgram& program);

}  // namespace varnholt::board
