// SPDX-License-Identifier: GPL-3.0-or-later
#include "testbox/board_device.h"

#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "board/engine/compressor_engine.h"
#include "files/temporary_folder.h"
#include "testbox/board_program_check.h"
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

// The board's sound held for this connection while the run plays: no other
// client can program, mute, reset or re-route the board meanwhile, and the
// server puts the sound before back when the hold ends, also when this
// process dies. Released when it goes, also when playing failed.
class SoundHold {
 public:
  SoundHold(board::client::BoardConnection& board, const board::wire::Sound& sound) : board_(board) {
    const auto error = board_.HoldSound(sound, HolderName());
    if (!error) throw std::runtime_error("the board server does not answer");
    if (!error->empty()) throw std::runtime_error("the board does not take the test signal: " + *error);
  }
  ~SoundHold() {
    if (!released_) board_.ReleaseSound();
  }
  SoundHold(const SoundHold&) = delete;
  SoundHold& operator=(const SoundHold&) = delete;

  // How the run names itself to other clients and in the board's status.
  static std::string HolderName() { return "varnholt testbox (pid " + std::to_string(::getpid()) + ")"; }

  // Releases now, which puts the recording in place; throws when the board does not take it.
  void Release() {
    released_ = true;
    const auto error = board_.ReleaseSound();
    if (!error) throw std::runtime_error("the board server does not answer");
    if (!error->empty()) throw std::runtime_error("the board's sound could not be put back: " + *error);
  }

 private:
  board::client::BoardConnection& board_;
  bool released_ = false;
};

// The board still plays this run's signal into this run's recording under
// this run's hold; else says what became of it.
void RequireOwnSound(const board::wire::Status& status, const std::filesystem::path& input,
                     const std::filesystem::path& output) {
  const board::wire::SoundState& now = status.sound;
  if (status.holder != SoundHold::HolderName()) {
    throw std::runtime_error("the board no longer holds this run's sound" +
                             (status.holder.empty() ? std::string() : " (held by " + status.holder + ")"));
  }
  if (now.input != input.string() || now.recordingFile != output.string() ||
      now.recordingState != board::wire::RecordingWord) {
    throw std::runtime_error("the board's sound changed during the run: input " + now.input + ", recording " +
                             (now.recordingFile.empty() ? "none" : now.recordingFile + " (" + now.recordingState + ")"));
  }
}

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

  SoundHold hold(board_, {input.string(), output.string(), false});
  if (programmed_) {
    if (const auto difference = ProgramDifference(board_, *programmed_); !difference.empty()) {
      throw std::runtime_error("the board no longer holds the fitting this run programmed (" + difference +
                               "): another client changed it; run again");
    }
  }
  // The board's clock may run behind on a busy machine; only a stop counts.
  const std::uint64_t wanted = frames * RecordedBytesPerFrame;
  auto lastMove = SteadyClock::now();
  for (std::uint64_t bytes = 0; bytes < wanted;) {
    std::this_thread::sleep_for(PollInterval);
    interrupts.ThrowIfCaught();
    const board::wire::Status status = RequireStatus(board_);
    const board::wire::SoundState& now = status.sound;
    if (now.recordingState == board::wire::RecordingFailedWord) {
      throw std::runtime_error("the board's recording failed: " + now.recordingError);
    }
    RequireOwnSound(status, input, output);
    if (now.recordingBytes != bytes) {
      bytes = now.recordingBytes;
      lastMove = SteadyClock::now();
    } else if (SteadyClock::now() - lastMove > StallDeadline) {
      throw std::runtime_error("the board's recording stalled");
    }
    if (progress) progress(static_cast<double>(bytes) / static_cast<double>(wanted));
  }
  hold.Release();

  EarSignals recorded = ReadStereoWav(output, SampleRate(), frames);
  for (auto& ear : recorded) ear.resize(frames, 0.0f);
  return recorded;
}

}  // namespace varnholt::testbox
