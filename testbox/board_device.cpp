// SPDX-License-Identifier: GPL-3.0-or-later
#include "testbox/board_device.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "board/engine/compressor_engine.h"
#include "files/temporary_folder.h"
#include "testbox/interrupt_catch.h"
#include "testbox/stereo_wav.h"

namespace varnholt::testbox {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr auto PollInterval = std::chrono::milliseconds(100);
// A recording that does not grow for this long has stalled.
constexpr auto StallDeadline = std::chrono::seconds(2);
constexpr std::uint64_t RecordedBytesPerFrame = 2 * sizeof(float);

board::wire::Status RequireStatus(board::client::BoardConnection& board) {
  auto status = board.GetStatus();
  if (!status) throw std::runtime_error("the board server does not answer");
  return *status;
}

void RequireSound(board::client::BoardConnection& board, const board::wire::Sound& sound) {
  const auto error = board.Sound(sound);
  if (!error) throw std::runtime_error("the board server does not answer");
  if (!error->empty()) throw std::runtime_error("the board does not take the test signal: " + *error);
}

// Puts the board's sound back as it was when it goes, also when playing
// failed; a recording the board was making is not restarted over its file.
class SoundRestore {
 public:
  SoundRestore(board::client::BoardConnection& board, const board::wire::SoundState& before)
      : board_(board), before_{before.input, before.output != "none" && before.output != "jack" ? "none" : before.output, false} {}
  ~SoundRestore() {
    if (!done_) board_.Sound(before_);
  }
  SoundRestore(const SoundRestore&) = delete;
  SoundRestore& operator=(const SoundRestore&) = delete;

  // Restores now, which puts the recording in place; throws when the board does not take it.
  void Now() {
    done_ = true;
    RequireSound(board_, before_);
  }

 private:
  board::client::BoardConnection& board_;
  board::wire::Sound before_;
  bool done_ = false;
};

}  // namespace

int BoardDevice::SampleRate() const { return varnholt::SampleRate; }

EarSignals BoardDevice::Play(const EarSignals& signals, const ProgressReport& progress) {
  // Made first and gone last: an interrupted run ends once the board's
  // sound is back and the folder is gone.
  const InterruptCatch interrupts;
  const TemporaryFolder folder("varnholt-testbox-");
  const auto input = folder / "signal.wav", output = folder / "recording.wav";
  // The input file loops: silence after the signal, so what is recorded
  // past its end is the margin.
  const std::size_t frames = signals[0].size() + static_cast<std::size_t>(RecordingMarginSeconds * SampleRate());
  EarSignals played = signals;
  for (auto& ear : played) ear.resize(frames, 0.0f);
  WriteStereoWav(input, played, SampleRate());

  SoundRestore restore(board_, RequireStatus(board_).sound);
  RequireSound(board_, {input.string(), output.string(), false});
  // The board's clock may run behind on a busy machine; only a stop counts.
  const std::uint64_t wanted = frames * RecordedBytesPerFrame;
  auto lastMove = SteadyClock::now();
  for (std::uint64_t bytes = 0; bytes < wanted;) {
    std::this_thread::sleep_for(PollInterval);
    interrupts.ThrowIfCaught();
    const board::wire::SoundState now = RequireStatus(board_).sound;
    if (now.recordingState == "failed") throw std::runtime_error("the board's recording failed: " + now.recordingError);
    if (now.recordingBytes != bytes) {
      bytes = now.recordingBytes;
      lastMove = SteadyClock::now();
    } else if (SteadyClock::now() - lastMove > StallDeadline) {
      throw std::runtime_error("the board's recording stalled");
    }
    if (progress) progress(static_cast<double>(bytes) / static_cast<double>(wanted));
  }
  restore.Now();

  EarSignals recorded = ReadStereoWav(output, SampleRate(), frames);
  for (auto& ear : recorded) ear.resize(frames, 0.0f);
  return recorded;
}

}  // namespace varnholt::testbox
