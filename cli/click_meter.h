// SPDX-License-Identifier: GPL-3.0-or-later
// Measures a delay on a JACK server with clicks: the client "varnholt-latency"
// sends a click from its port "send" every fifth of a second and finds each
// one again, as its loudest frame, in what its port "receive" records. Its
// ports are wired to the ports named for the measurement only.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace varnholt::cli {

struct ClickDelays {
  int rate = 0;
  std::vector<std::int64_t> frames;  // one delay per click that came back, in frames
  // Clicks that did not come back: a busy machine can drop a period whole.
  int lost = 0;
  // The median: a click a busy machine delivered a period late does not
  // move it (the range shows it).
  double MedianMs() const;
  double LeastMs() const;
  double MostMs() const;
};

class ClickMeter {
 public:
  // Opens the client (never starting a JACK server); std::runtime_error
  // with the reason.
  ClickMeter();
  ~ClickMeter();
  ClickMeter(const ClickMeter&) = delete;
  ClickMeter& operator=(const ClickMeter&) = delete;

  // `count` clicks from send into `to`, and from `from` back into receive;
  // std::runtime_error when a port is missing, JACK stops running the
  // client, or none of the clicks comes back.
  ClickDelays Measure(const std::string& to, const std::string& from, int count);
  // The same with send wired straight to receive: JACK's own loop.
  ClickDelays MeasureOwnLoop(int count);

 private:
  static int OnProcess(jack_nframes_t frames, void* self);
  ClickDelays Run(int count);

  jack_client_t* client_ = nullptr;
  jack_port_t* send_ = nullptr;
  jack_port_t* receive_ = nullptr;
  int rate_ = 0;
  // Shared with the process callback: the recording, made before a run.
  std::vector<float> recording_;
  std::int64_t spacing_ = 0;  // frames between clicks; the first at one spacing
  std::atomic<std::size_t> recorded_{0};
  std::atomic<bool> running_{false};
};

}  // namespace varnholt::cli
