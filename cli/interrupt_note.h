// SPDX-License-Identifier: GPL-3.0-or-later
// A wait the program may be interrupted in while something it asked for goes
// on without it (the board's sound change, which its server finishes): while
// an InterruptNote exists, SIGINT, SIGTERM and SIGHUP write its line to
// standard error and end the program at once with 128 + the signal's number,
// as they would have without a word. A signal that was ignored stays ignored;
// the earlier handling returns when the note goes. One at a time.
#pragma once

#include <signal.h>

#include <array>
#include <string>

#include "files/ending_signals.h"

namespace varnholt::cli {

class InterruptNote {
 public:
  // `line` without its newline; on a terminal it starts a line of its own.
  explicit InterruptNote(const std::string& line);
  ~InterruptNote();
  InterruptNote(const InterruptNote&) = delete;
  InterruptNote& operator=(const InterruptNote&) = delete;

 private:
  std::array<struct sigaction, EndingSignals.size()> earlier_{};
  std::array<bool, EndingSignals.size()> installed_{};
};

}  // namespace varnholt::cli
