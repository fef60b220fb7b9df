// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor's line to the running board. A thread of its own connects to
// the board server (never starting or loading it), subscribes to snapshots,
// re-reads the status and the programmed curves once a second, and hands
// everything to the Qt thread through the signals below. When the board goes
// away it says so and tries again every RetryInterval until it is back.
// Snapshots are not queued: the Qt thread always gets the latest one.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "app/monitor/programmed_curves.h"
#include "board/client/board_connection.h"
#include "board/wire/messages.h"

namespace varnholt::monitor {

inline constexpr std::uint32_t SnapshotsPerSecond = 20;
inline constexpr std::chrono::milliseconds RetryInterval{500};
// After a server that answered but refused us (another version, another user).
inline constexpr std::chrono::milliseconds RefusedRetryInterval{2000};
inline constexpr std::chrono::milliseconds RereadInterval{1000};

class BoardFeed : public QObject {
  Q_OBJECT

 public:
  BoardFeed(std::filesystem::path socket, QObject* parent = nullptr);
  // Stops the thread (within one call deadline) before anything is destroyed.
  ~BoardFeed() override;

  void Start();

 signals:
  // The link came up (with the board's status) or went down (with why).
  void Connected(const varnholt::board::wire::Status& status);
  void Lost(const QString& why);
  // The status or the programmed curves differ from the last ones sent.
  void StatusRead(const varnholt::board::wire::Status& status);
  // The board's curves, or none when it has no program loaded.
  void CurvesChanged(const std::optional<varnholt::monitor::ProgrammedCurves>& curves);
  void SnapshotArrived(const varnholt::board::wire::Snapshot& snapshot);

 private:
  void Run();
  void Follow(board::client::BoardConnection& board);
  // Waits `interval`, or less when stopping; true when it is time to stop.
  bool WaitOrStop(std::chrono::milliseconds interval);
  void Post(std::function<void()> emitter);
  void PostSnapshot(const board::wire::Snapshot& snapshot);

  std::filesystem::path socket_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<board::wire::Snapshot> latest_;  // under mutex_
  bool snapshotPosted_ = false;                  // under mutex_
};

}  // namespace varnholt::monitor
