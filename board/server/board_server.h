// SPDX-License-Identifier: GPL-3.0-or-later
// The board server: one board (LockedBoard) run by a block clock, served
// to the clients of one Unix stream socket by a poll loop on the calling
// thread. One server per socket: a lock file beside the socket decides, and
// a socket file left behind by a killed server is replaced. The server's
// own files (socket, lock, log) are never a sound output.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "board/server/block_clock.h"
#include "board/server/sound_control.h"

namespace varnholt::board::server {

inline constexpr std::int32_t MaxIdleExitSeconds = 31'536'000;  // a year

struct ServerOptions {
  std::filesystem::path socket;
  // Loaded at start when not empty.
  std::filesystem::path programFile;
  // The log file, kept bounded (server_log.h); empty: standard error.
  std::filesystem::path log;
  // Exit this long after the last client left (and after start when none
  // came), at most MaxIdleExitSeconds; zero means never.
  std::chrono::seconds idleExit{600};
  // The board's sound, when it can change (outlives Serve); often the clock too.
  SoundControl* sound = nullptr;
  // Applied to `sound` once the clock runs (absolute paths).
  std::optional<wire::Sound> initialSound;
  // When not -1, gets wire::ReadyByte once the socket listens, and is
  // closed then or when serving ends before (see board/wire/ready_signal.h).
  int readyFd = -1;
};

enum class ServeOutcome { Stopped, AlreadyRunning, Failed };

// Serves until a Stop request, SIGTERM or SIGINT, or the idle time ran out.
// Blocks SIGTERM, SIGINT and SIGPIPE in the calling thread first (call it
// before starting other threads). Writes one line per event worth knowing
// (start, refused peer, bad frame, a file it cannot use, end) to its log.
ServeOutcome Serve(const ServerOptions& options, std::unique_ptr<BlockClock> clock);

}  // namespace varnholt::board::server
