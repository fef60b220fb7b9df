// SPDX-License-Identifier: GPL-3.0-or-later
// The board server's log: one line per event worth knowing, on standard
// error, or in a file of its own that it keeps bounded while it runs.
//
// Repeats are held back: lines of one kind (the same text but for its
// numbers, such as "client 7: bad frame ...; connection closed" for any
// client) that follow each other are written up to RunLines times; the
// rest are counted and said in one line, "last message repeated N times",
// when a line of another kind comes, every RepeatReportPeriod while the
// run goes on, and when the log closes.
//
// In a file (Open), the log never grows past MaxLogBytes: the line that
// would pass it first moves the file to FILE.1 (replacing an older one) and
// starts FILE afresh, so the log holds at most twice that. Standard output
// and error then go to the file as well, for what libraries print.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace varnholt::board::server {

inline constexpr std::int64_t MaxLogBytes = 1 << 20;
inline constexpr int RunLines = 10;
inline constexpr std::chrono::seconds RepeatReportPeriod{10};

class ServerLog {
 public:
  using Clock = std::chrono::steady_clock;

  // Writes on standard error, unbounded (a terminal, a test's file).
  ServerLog() = default;
  // Says how many repeats were held back.
  ~ServerLog();
  ServerLog(const ServerLog&) = delete;
  ServerLog& operator=(const ServerLog&) = delete;

  // Writes to `file` from now on (see above); returns why it cannot, and
  // then stays on standard error.
  std::string Open(const std::filesystem::path& file);
  // The file in use; empty on standard error.
  const std::filesystem::path& File() const { return file_; }

  // One line; "varnholt-board: " goes before it, control characters in it
  // are escaped (text/control_escapes.h).
  void Write(const std::string& line);
  // When the held-back repeats are due to be said; nothing when none are.
  std::optional<Clock::time_point> ReportDue() const;
  // Says them when due.
  void Tick();

 private:
  void Report();
  void Put(const std::string& line);
  void Rotate();

  std::filesystem::path file_;
  int fd_ = -1;
  std::string lastKind_;
  int runLength_ = 0;
  std::int64_t heldBack_ = 0;
  Clock::time_point heldSince_{};
};

}  // namespace varnholt::board::server
