// SPDX-License-Identifier: GPL-3.0-or-later
// The board server's one board and the handoff between the clock that runs
// its blocks (block_clock.h) and the socket thread that serves the clients.
//
// The board sits behind one mutex. Client requests take it with WithBoard()
// and hold it for microseconds (loading a program file builds the new board
// outside it and only swaps it in). The monotonic clock's thread waits for
// it; an audio clock calls TryRunSamples, which only tries it and never waits.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "board/sim/board.h"
#include "board/server/snapshot_source.h"
#include "board/server/triple_buffer.h"
#include "board/sim/program_cache.h"

namespace varnholt::board::server {

class LockedBoard {
 public:
  LockedBoard();
  ~LockedBoard();

  // --- Clock side: one caller at a time, the clock in use. ---

  // Runs `count` blocks of the program file's stimuli.
  void RunProgramBlocks(int count);
  // Runs `count` samples per ear (up to a block; see Board::RunSamples)
  // without waiting. A null input takes the program's stimulus for that
  // ear; a null output is dropped. When a request holds the board, writes
  // silence, counts a late block and returns false.
  bool TryRunSamples(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int count);
  // After a block asked for (WantSnapshot) the clock side, holding the
  // board already, copies the snapshot's source into a triple buffer: the
  // request side never takes the lock for a snapshot, so a subscriber never
  // makes TryRunSamples find the board held.

  // Blocks that fell due but were not run (a gap the clock skipped).
  void CountLateBlocks(std::int64_t count) { lateBlocks_ += count; }

  // --- Request side: the socket thread. ---

  // Starts afresh from the program file; true when it loaded, else
  // `problem`, when given, says why. Until the next
  // Load the board remembers the path. A board loaded from the same file
  // as last time, unchanged since, reuses its stimuli: the same as a fresh
  // load, without making them again.
  bool Load(const std::filesystem::path& programFile, std::string* problem = nullptr);
  void Unload();
  // Calls `call(Board&)` with the board held.
  template <typename Call>
  auto WithBoard(Call&& call) {
    std::lock_guard guard(lock_);
    return call(*board_);
  }

  // The output limits, kept through Load and Unload (Board::SetLimits).
  void SetLimits(const OutputLimits& limits);
  const OutputLimits& Limits() const { return limits_; }

  // Asks for the snapshot source after the next block; TakeSnapshot()
  // gives it once it is there (null until then: none ran since).
  void WantSnapshot() { snapshotWanted_.store(true, std::memory_order_release); }
  const SnapshotSource* TakeSnapshot() { return snapshots_.TakeLatest(); }

  // --- Either side, without waiting. ---

  // The peak per ear (left, right) the ceiling lets out, in sample units,
  // for what converts the board's output after it (JACK's rate).
  std::array<float, 2> CeilingPeaks() const { return {ceilingPeaks_[0].load(), ceilingPeaks_[1].load()}; }

  const std::filesystem::path& ProgramFile() const { return programFile_; }
  // Blocks run since the server started, and blocks skipped or dropped.
  std::int64_t Blocks() const { return blocks_; }
  std::int64_t LateBlocks() const { return lateBlocks_; }

 private:
  std::mutex lock_;
  std::unique_ptr<Board> board_;
  std::filesystem::path programFile_;
  // What the last Load made of its file; request side only.
  ProgramCache programs_;
  OutputLimits limits_;
  std::array<std::atomic<float>, 2> ceilingPeaks_;
  std::atomic<std::int64_t> blocks_{0}, lateBlocks_{0};
  // Clock side, with the board held: publishes the source when asked for.
  void PublishSnapshotIfWanted();
  std::atomic<bool> snapshotWanted_{false};
  TripleBuffer<SnapshotSource> snapshots_;
};

}  // namespace varnholt::board::server
