// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/live_temporaries.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "files/ending_signals.h"

namespace varnholt {
namespace {

constexpr int SlotCount = 64;

static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads the flags");

// A path is written before its flag is raised and only read while it is raised.
struct Slot {
  std::atomic<bool> live{false};
  char path[PATH_MAX] = {};
};

std::array<Slot, SlotCount> slots;

// Guards the fields below and the choice of slots; never taken by the handler.
std::mutex registryMutex;
int liveCount = 0;
std::array<struct sigaction, EndingSignals.size()> earlierActions{};
std::array<bool, EndingSignals.size()> installed{};

void CallEarlierHandler(int signal, siginfo_t* info, void* context) {
  for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
    if (EndingSignals[i] != signal) continue;
    const struct sigaction& earlier = earlierActions[i];
    if ((earlier.sa_flags & SA_SIGINFO) != 0) {
      earlier.sa_sigaction(signal, info, context);
      return;
    }
    if (earlier.sa_handler != SIG_DFL && earlier.sa_handler != SIG_IGN) {
      earlier.sa_handler(signal);
      return;
    }
  }
  ::_exit(EndingStatus(signal));
}

extern "C" void RemoveTemporariesOnSignal(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  for (Slot& slot : slots) {
    if (slot.live.load(std::memory_order_acquire)) ::unlink(slot.path);
  }
  errno = savedErrno;
  CallEarlierHandler(signal, info, context);
}

void InstallHandlers() {
  for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
    installed[i] = false;
    if (::sigaction(EndingSignals[i], nullptr, &earlierActions[i]) != 0) continue;
    if ((earlierActions[i].sa_flags & SA_SIGINFO) == 0 && earlierActions[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_sigaction = RemoveTemporariesOnSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigfillset(&action.sa_mask);
    installed[i] = ::sigaction(EndingSignals[i], &action, nullptr) == 0;
  }
}

void RestoreHandlers() {
  for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
    if (installed[i]) ::sigaction(EndingSignals[i], &earlierActions[i], nullptr);
    installed[i] = false;
  }
}

}  // namespace

LiveTemporary::LiveTemporary(const std::filesystem::path& path) {
  std::error_code error;
  const std::string absolute = std::filesystem::absolute(path, error).string();
  if (error || absolute.size() >= PATH_MAX) return;
  const std::lock_guard lock(registryMutex);
  for (int i = 0; i < SlotCount; ++i) {
    Slot& slot = slots[static_cast<std::size_t>(i)];
    if (slot.live.load(std::memory_order_relaxed)) continue;
    std::memcpy(slot.path, absolute.c_str(), absolute.size() + 1);
    slot.live.store(true, std::memory_order_release);
    slot_ = i;
    if (liveCount++ == 0) InstallHandlers();
    return;
  }
}

LiveTemporary::~LiveTemporary() {
  if (slot_ < 0) return;
  const std::lock_guard lock(registryMutex);
  slots[static_cast<std::size_t>(slot_)].live.store(false, std::memory_order_release);
  if (--liveCount == 0) RestoreHandlers();
}

}  // namespace varnholt
