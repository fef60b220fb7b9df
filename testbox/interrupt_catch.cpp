// SPDX-License-Identifier: GPL-3.0-or-later
#include "testbox/interrupt_catch.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>


namespace varnholt::testbox {

namespace {

volatile sig_atomic_t caughtSignal = 0;

extern "C" void NoteSignal(int signal) {
  if (caughtSignal == 0) caughtSignal = signal;
}

}  // namespace

InterruptCatch::InterruptCatch() {
  caughtSignal = 0;
  for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
    if (::sigaction(EndingSignals[i], nullptr, &earlier_[i]) != 0) continue;
    if ((earlier_[i].sa_flags & SA_SIGINFO) == 0 && earlier_[i].sa_handler == SIG_IGN) continue;
    struct sigaction note {};
    note.sa_handler = NoteSignal;
    note.sa_flags = SA_RESTART;
    sigfillset(&note.sa_mask);
    installed_[i] = ::sigaction(EndingSignals[i], &note, nullptr) == 0;
  }
}

InterruptCatch::~InterruptCatch() {
  for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
    if (installed_[i]) ::sigaction(EndingSignals[i], &earlier_[i], nullptr);
  }
  const int signal = caughtSignal;
  if (signal == 0) return;
  for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
    if (EndingSignals[i] != signal) continue;
    if ((earlier_[i].sa_flags & SA_SIGINFO) != 0 || earlier_[i].sa_handler != SIG_DFL) {
      ::raise(signal);
      return;
    }
  }
  std::fflush(nullptr);
  ::_exit(EndingStatus(signal));
}

void InterruptCatch::ThrowIfCaught() const {
  if (caughtSignal != 0) throw std::runtime_error("interrupted");
}

}  // namespace varnholt::testbox
