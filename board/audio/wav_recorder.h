// SPDX-License-Identifier: GPL-3.0-or-later
// Records the board's output: both ears at 24 kHz as a 32-bit float WAV,
// written through the safe replacement (files/replacement_file.h), so the
// file appears complete when the recording ends and never in part.
//
// Push() runs on the real-time thread: it only copies the block into a
// lock-free ring (a full ring drops the block and counts it). A writer
// thread of the recorder's own empties the ring into the file every 20 ms.
// The sound data stops at a size limit; the file is then put in place at
// once and the status says so. A failed write (a full disk) ends the
// recording, leaves the target as it was, and the status gives the reason.
#pragma once

#include <jack/ringbuffer.h>
#include <sndfile.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "files/replacement_file.h"

namespace varnholt::board::audio {

class WavRecorder {
 public:
  // About 93 minutes of sound.
  static constexpr std::uint64_t DefaultLimitBytes = std::uint64_t{1} << 30;

  struct Status {
    std::filesystem::path target;
    std::uint64_t bytes = 0;          // sound data written
    std::uint64_t limitBytes = 0;
    bool limitReached = false;        // stopped at the limit, file in place
    bool finished = false;            // no longer recording
    std::int64_t droppedBlocks = 0;   // the writer fell behind
    std::string error;                // why the recording failed; empty if it did not
  };

  // Creates the temporary file beside `target`; throws std::runtime_error
  // with the reason when it cannot.
  explicit WavRecorder(const std::filesystem::path& target, std::uint64_t limitBytes = DefaultLimitBytes);
  // Finishes.
  ~WavRecorder();
  WavRecorder(const WavRecorder&) = delete;
  WavRecorder& operator=(const WavRecorder&) = delete;

  // One block of 128 samples per ear, from the real-time thread.
  void Push(const float* left, const float* right) noexcept;
  // Writes what is queued and puts the file in place (unless it failed).
  // Waits for the writer thread; call it after the last Push.
  void Finish();
  Status Report() const;

 private:
  void Write();
  // Writes what the ring holds; ends the recording at the limit or on a
  // failure. Only the writer thread calls it, or Finish after joining it.
  void Drain();
  // Completes the file, puts it in place and ends the recording.
  void Close(bool limitReached);

  std::filesystem::path target_;
  std::uint64_t limitBytes_;
  std::unique_ptr<ReplacementFile> file_;
  SNDFILE* sound_ = nullptr;
  jack_ringbuffer_t* ring_ = nullptr;
  std::thread writer_;
  // Guards stopping_, limitReached_, error_ and the end of open_ between the
  // writer thread and Report; never taken by the real-time thread, nor
  // while writing.
  mutable std::mutex lock_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::atomic<bool> open_{true};
  std::atomic<std::uint64_t> bytes_{0};
  std::atomic<std::int64_t> dropped_{0};
  bool limitReached_ = false;
  std::string error_;
};

}  // namespace varnholt::board::audio
