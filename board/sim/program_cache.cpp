// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/sim/program_cache.h"

namespace varnholt::board {

// Returns the kept program while the path and all stamps match; a failed preparation leaves
// nothing kept, so the next call tries again.
std::shared_ptr<const PreparedProgram> ProgramCache::Get(const std::filesystem::path& programFile,
                                                         std::string* problem) {
  if (!last_ || last_->files.front().path != programFile || !Unchanged(*last_)) last_ = PrepareProgram(programFile, problem);
  return last_;
}

}  // namespace varnholt::board
