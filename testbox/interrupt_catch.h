// SPDX-License-Identifier: GPL-3.0-or-later
// A run that changes something outside the program (the board's sound) and
// must put it back when interrupted. While an InterruptCatch exists, SIGINT,
// SIGTERM and SIGHUP only note the signal; the run asks at its safe points
// (ThrowIfCaught) and unwinds, putting back what it changed. When the
// InterruptCatch goes, the earlier handling of the three signals returns, and
// a signal noted meanwhile then ends the program with status 128 + its number
// (130, 143, 129), or goes to the handler the program had for it. A signal
// that was ignored stays ignored. One InterruptCatch at a time; make it before
// what it must let put back, so that it goes after it.
#pragma once

#include <signal.h>

#include <array>

#include "files/ending_signals.h"

namespace varnholt::testbox {

class InterruptCatch {
 public:
  InterruptCatch();
  ~InterruptCatch();
  InterruptCatch(const InterruptCatch&) = delete;
  InterruptCatch& operator=(const InterruptCatch&) = delete;

  // Throws std::runtime_error when a signal was noted.
  void ThrowIfCaught() const;

 private:
  std::array<struct sigaction, EndingSignals.size()> earlier_{};
  std::array<bool, EndingSignals.size()> installed_{};
};

}  // namespace varnholt::testbox
