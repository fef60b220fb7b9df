// SPDX-License-Identifier: GPL-3.0-or-later
// Temporary files that an interrupted program must not leave behind.
//
// While at least one LiveTemporary exists, SIGINT, SIGTERM and SIGHUP remove
// every registered file (async-signal-safely: unlink only) and then end the
// program with status 128 + the signal's number (130, 143, 129). A signal
// that was ignored stays ignored; one that had a handler of its own gets that
// handler called after the removal instead of the exit. Once the last
// LiveTemporary is gone, the earlier handling of the three signals returns.
#pragma once

#include <filesystem>

namespace varnholt {

class LiveTemporary {
 public:
  // Registers the file; a path too long for the registry, or a full registry
  // (64 files at once), leaves it unregistered: it is then still removed by
  // its owner, only not on a signal.
  explicit LiveTemporary(const std::filesystem::path& path);
  // Forgets the file; it is not removed here.
  ~LiveTemporary();
  LiveTemporary(const LiveTemporary&) = delete;
  LiveTemporary& operator=(const LiveTemporary&) = delete;

 private:
  int slot_ = -1;
};

}  // namespace varnholt
