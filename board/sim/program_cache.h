// SPDX-License-Identifier: GPL-3.0-or-later
// The program file loaded last, made ready once (prepared_program.h) and
// reused while neither it nor a sound file it names changed, so that
// loading the same file again does not make its noise loops again.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "board/sim/prepared_program.h"

namespace varnholt::board {

class ProgramCache {
 public:
  // The prepared program of `programFile`; nothing when it cannot be used,
  // with the reason in `problem` when given.
  std::shared_ptr<const PreparedProgram> Get(const std::filesystem::path& programFile, std::string* problem = nullptr);

 private:
  std::shared_ptr<const PreparedProgram> last_;
};

}  // namespace varnholt::board
