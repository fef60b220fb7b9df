// SPDX-License-Identifier: GPL-3.0-or-later
// The board server's sound: where the board's input comes from, where its
// output goes, and the clock that follows from them. When the input or the
// output is JACK, JACK's period runs the blocks; when a file is in use, a
// monotonic clock runs them through the file; otherwise the server's
// monotonic clock runs the program's stimuli as before.
//
// It is the board server's clock (Start and Stop) and its SoundControl.
// Should the JACK server go away, a watch of its own returns the board to
// the program's stimuli on the monotonic clock within a fifth of a second
// (the status tells).
//
// Apply() changes all of it on a running board without touching the board
// itself (program, gains, mute and 0 dB stay): the new pieces are made
// first, so a file or a JACK server that cannot be used leaves the old
// sound running and throws; then the old clock stops, an old recording is
// put in place, and the new clock starts.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "board/audio/jack_device.h"
#include "board/audio/sound_route.h"
#include "board/audio/sound_settings.h"
#include "board/server/block_clock.h"
#include "board/server/locked_board.h"
#include "board/server/sound_control.h"

namespace varnholt::board::audio {

class BoardSound final : public server::BlockClock, public server::SoundControl {
 public:
  explicit BoardSound(JackSettings jack = {});
  // Stops.
  ~BoardSound() override;
  BoardSound(const BoardSound&) = delete;
  BoardSound& operator=(const BoardSound&) = delete;

  // Runs the program's stimuli on the monotonic clock until Apply().
  void Start(server::LockedBoard& board) override;
  // Stops the clock and puts a recording in place.
  void Stop() override;

  // Throws std::runtime_error with the reason, the old sound still running
  // (or std::logic_error before Start).
  void Apply(const SoundSettings& settings);
  SoundSettings Settings() const;

  // The same for the server's requests: paths arrive absolute.
  std::string Apply(const wire::Sound& request) override;
  // audio wire::NoneWord, FileWord or JackWord; rate and period of the clock (JACK's,
  // else the board's 24000 and a block); latency: the engine's filter
  // delay plus, under JACK, conversion both ways, the output's starting
  // silence and one period;
  // xruns: JACK periods this board played short or late; jackLost: the JACK
  // server went away (back to the program's stimuli); the current or last
  // recording.
  wire::SoundState State() const override;

 private:
  void StopClock();
  void StartProgramSound();
  // Every 200 ms: falls back to the program's stimuli when JACK is lost.
  void Watch();

  server::LockedBoard* board_ = nullptr;
  JackSettings jackSettings_;
  std::mutex applying_;      // one Apply at a time
  mutable std::mutex lock_;  // the pieces below; never the clock's thread
  std::unique_ptr<JackDevice> jack_;
  std::unique_ptr<SoundRoute> route_;
  std::unique_ptr<server::BlockClock> clock_;
  std::optional<WavRecorder::Status> lastRecording_;
  bool jackLost_ = false;
  std::thread watch_;
  std::condition_variable wake_;
  bool stopping_ = false;
};

}  // namespace varnholt::board::audio
