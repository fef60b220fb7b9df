// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/interrupt_note.h"

#include <unistd.h>

#include <cstring>

namespace varnholt::cli {

namespace {

// The line the handler writes: made before the handler is installed, read
// only by it (write and _exit are safe in a signal handler).
constexpr std::size_t MostLineBytes = 512;
char noteLine[MostLineBytes];
std::size_t noteBytes = 0;

void SayAndEnd(int signal) {
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, noteLine, noteBytes);
  ::_exit(EndingStatus(signal));
}

}  // namespace

InterruptNote::InterruptNote(const std::string& line) {
  const std::string text = (::isatty(STDERR_FILENO) != 0 ? "\n" : "") + line.substr(0, MostLineBytes - 2) + "\n";
  std::memcpy(noteLine, text.data(), text.size());
  noteBytes = text.size();
  struct sigaction action {};
  action.sa_handler = SayAndEnd;
  sigemptyset(&action.sa_mask);
  for (const int signal : EndingSignals) sigaddset(&action.sa_mask, signal);
  for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
    if (::sigaction(EndingSignals[i], nullptr, &earlier_[i]) != 0 || earlier_[i].sa_handler == SIG_IGN) continue;
    installed_[i] = ::sigaction(EndingSignals[i], &action, nullptr) == 0;
  }
}

InterruptNote::~InterruptNote() {
  for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
    if (installed_[i]) ::sigaction(EndingSignals[i], &earlier_[i], nullptr);
  }
}

}  // namespace varnholt::cli
