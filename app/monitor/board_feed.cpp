// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/monitor/board_feed.h"

#include <QMetaObject>
#include <utility>

#include "board/client/running_board.h"
#include "board/client/server_port.h"
#include "text/sentence_start.h"

namespace varnholt::monitor {

using board::client::BoardConnection;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Decides whether a reread status is worth a StatusRead signal; a field left out here could change
// without the window being told.
bool SameStatus(const board::wire::Status& a, const board::wire::Status& b) {
  return a.pid == b.pid && a.loaded == b.loaded && a.programmed == b.programmed && a.muted == b.muted &&
         a.unity == b.unity && a.program == b.program && a.socket == b.socket &&
         a.limits.ToOutputLimits() == b.limits.ToOutputLimits();
}

}  // namespace

BoardFeed::BoardFeed(std::filesystem::path socket, QObject* parent) : QObject(parent), socket_(std::move(socket)) {}

BoardFeed::~BoardFeed() {
  {
    std::lock_guard lock(mutex_);
    // The flag is atomic, yet it is set under the mutex so that WaitOrStop() cannot test it, miss
    // the notification and then sleep out its whole interval.
    stopping_ = true;
  }
  wake_.notify_all();
  // The thread is not joinable if Start() was not called.
  if (thread_.joinable()) thread_.join();
}

void BoardFeed::Start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void BoardFeed::Post(std::function<void()> emitter) {
  // The emitter runs later in this object's thread, in the order posted, so the receiving slots
  // may touch widgets.
  QMetaObject::invokeMethod(this, std::move(emitter), Qt::QueuedConnection);
}

void BoardFeed::PostSnapshot(const board::wire::Snapshot& snapshot) {
  {
    std::lock_guard lock(mutex_);
    latest_ = snapshot;
    // One delivery is pending at a time. If three snapshots come while the Qt thread is busy, the
    // first posts and the other two replace latest_; the third is what arrives.
    if (snapshotPosted_) return;
    snapshotPosted_ = true;
  }
  Post([this] {
    std::optional<board::wire::Snapshot> latest;
    {
      std::lock_guard lock(mutex_);
      // Taking the snapshot and clearing the flag under one lock means that a later snapshot posts
      // anew. The signal is emitted after unlocking, so slow slots do not hold up the feed thread.
      latest.swap(latest_);
      snapshotPosted_ = false;
    }
    if (latest) emit SnapshotArrived(*latest);
  });
}

bool BoardFeed::WaitOrStop(std::chrono::milliseconds interval) {
  std::unique_lock lock(mutex_);
  // The predicate makes a spurious wake-up go back to waiting; a timeout returns false unless the
  // feed is stopping.
  return wake_.wait_for(lock, interval, [this] { return stopping_.load(); });
}

void BoardFeed::Run() {
  while (!stopping_) {
    std::string why;
    bool noServer = false;
    auto board = board::client::ReachRunningBoard(socket_, why, &noServer);
    if (board) {
      Follow(*board);
      if (stopping_) return;
      const QString where = QString::fromStdString(socket_.string());
      Post([this, where] { emit Lost(QString("The board stopped answering at %1. Waiting for it to come back…").arg(where)); });
    } else {
      const QString text =
          QString::fromStdString(SentenceStart(why)) + (noServer ? ". Waiting for one…" : ". Trying again…");
      Post([this, text] { emit Lost(text); });
    }
    // A lost link or an absent server is tried again after 500 ms, other failures to connect after
    // 2000 ms.
    if (WaitOrStop(board || noServer ? RetryInterval : RefusedRetryInterval)) return;
  }
}

// Runs until the link fails or the feed stops.
void BoardFeed::Follow(BoardConnection& board) {
  auto status = board.GetStatus();
  if (!status || !board.Subscribe(SnapshotsPerSecond)) return;
  Post([this, s = *status] { emit Connected(s); });
  board::client::ServerPort port(board);
  DspLink link(port);
  std::optional<ProgrammedCurves> curves;
  // Without this flag, a first reading that finds no curves would equal the empty `curves` and
  // would not be sent.
  bool curvesSent = false;
  auto nextRead = SteadyClock::now();
  while (!stopping_) {
    if (SteadyClock::now() >= nextRead) {
      nextRead = SteadyClock::now() + RereadInterval;
      const auto now = board.GetStatus();
      if (!now) return;
      if (!SameStatus(*now, *status)) {
        status = now;
        Post([this, s = *status] { emit StatusRead(s); });
      }
      ProgrammedCurves read;
      const CurvesRead outcome = ReadProgrammedCurves(link, read);
      // A lost link ends the session so that Run() reports it and reconnects. An outcome other
      // than Read leaves `fresh` empty, which is sent as "no curves".
      if (outcome == CurvesRead::LinkLost) return;
      read.limits = now->limits.ToOutputLimits();
      std::optional<ProgrammedCurves> fresh;
      if (outcome == CurvesRead::Read) fresh = read;
      if (!curvesSent || fresh != curves) {
        curves = fresh;
        curvesSent = true;
        Post([this, c = curves] { emit CurvesChanged(c); });
      }
    }
    // This call paces the loop: rereads happen between snapshots, not on a timer of their own.
    const auto snapshot = board.NextSnapshot();
    if (!snapshot) return;
    // A change of state may come with a new program: read the curves now.
    if (snapshot->programmed != status->programmed || snapshot->loaded != status->loaded ||
        snapshot->muted != status->muted || snapshot->unity != status->unity) {
      // The reread comes at the top of the next pass, after this snapshot has been posted. It
      // brings `status` up to date, which ends the mismatch.
      nextRead = SteadyClock::now();
    }
    PostSnapshot(*snapshot);
  }
}

}  // namespace varnholt::monitor
