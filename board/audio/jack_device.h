// SPDX-License-Identifier: GPL-3.0-or-later
// The board's JACK client: ports in_left, in_right, out_left and out_right.
// While started, JACK's process callback converts every period to the
// board's 24 kHz and back (PeriodAdapter) and hands what it holds to a
// SampleHandler at once, so the JACK period is the clock of whatever the
// handler runs.
//
// The callback allocates nothing, takes no lock and does no I/O. A JACK
// server that is gone or does not answer makes the constructor throw within
// two seconds; a server that goes away later only stops the callbacks
// (Lost() tells).
#pragma once

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "board/audio/period_adapter.h"
#include "board/audio/sample_handler.h"
#include "board/wire/messages.h"

namespace varnholt::board::audio {

struct JackSettings {
  std::string clientName = "varnholt-board";
};

class JackDevice {
 public:
  // Opens the client (never starting a JACK server) and registers the four
  // ports. Throws std::runtime_error with the reason.
  explicit JackDevice(const JackSettings& settings);
  // Stops and closes the client.
  ~JackDevice();
  JackDevice(const JackDevice&) = delete;
  JackDevice& operator=(const JackDevice&) = delete;

  // Starts calling `handler` (which outlives its use), activating the
  // client when it is not running yet. Throws std::runtime_error with the reason.
  void Start(SampleHandler& handler);
  // Stops calling the handler and plays silence; the client stays active
  // and keeps its connections. Returns once the handler is out of use.
  void Detach();
  // Connects the system's first two capture ports to in_left and in_right,
  // and/or out_left and out_right to its first two playback ports (a mono
  // system port serves both ears); connections already made stay. Throws
  // std::runtime_error with the reason.
  void ConnectToSystem(bool capture, bool playback);
  // Deactivates the client (JACK drops its connections); after it returns
  // no callback runs.
  void Stop();

  int Rate() const { return rate_; }
  std::size_t Period() const { return period_.load(); }
  // Delay between the ports but the engine's filter (filterMs stays 0):
  // conversion both ways, the output's starting silence and one period.
  wire::LatencyParts Latency() const;
  // Periods this client played short or spent longer on than the period
  // lasts (its own CPU time, so a busy machine's delays are not counted).
  std::int64_t OwnXruns() const { return ownXruns_.load(); }
  // True once the JACK server has shut the client down.
  bool Lost() const { return lost_.load(); }

 private:
  static int OnProcess(jack_nframes_t frames, void* self);
  // One period through the adapter and the handler, on JACK's thread.
  void RunPeriod(jack_nframes_t frames) noexcept;
  static void OnShutdown(jack_status_t code, const char* reason, void* self);
  void Connect(bool capture);
  // Takes the adapter's delays after a Prepare.
  void TakeDelays();

  jack_client_t* client_ = nullptr;
  std::array<jack_port_t*, 4> ports_{};  // in_left, in_right, out_left, out_right
  int rate_ = 0;
  std::unique_ptr<PeriodAdapter> adapter_;
  std::atomic<SampleHandler*> handler_{nullptr};
  std::atomic<bool> inCallback_{false};
  bool active_ = false;
  std::atomic<std::size_t> period_{0}, delayFrames_{0};
  std::atomic<double> conversionInMs_{0.0}, conversionOutMs_{0.0};
  std::atomic<std::int64_t> ownXruns_{0};
  std::atomic<bool> lost_{false};
};

}  // namespace varnholt::board::audio
