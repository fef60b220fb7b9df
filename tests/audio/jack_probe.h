// SPDX-License-Identifier: GPL-3.0-or-later
// A JACK client for the tests and benchmarks: sends a signal from its port
// "send" and records what arrives at its port "receive", frame for frame in
// the same cycles, so an index in the recording is a time in the signal.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace varnholt::audio_test {

class JackProbe {
 public:
  // Frame number from the start → sample; called on JACK's thread.
  using Signal = std::function<float(std::int64_t)>;

  // Opens the client "varnholt-probe"; records at most `recordFrames`.
  explicit JackProbe(std::size_t recordFrames);
  ~JackProbe();
  JackProbe(const JackProbe&) = delete;
  JackProbe& operator=(const JackProbe&) = delete;

  // Activates and connects send → `sendTo`, `receiveFrom` → receive.
  void Start(Signal signal, const std::string& sendTo, const std::string& receiveFrom);
  void Stop();

  int Rate() const { return static_cast<int>(jack_get_sample_rate(client_)); }
  jack_client_t* Client() const { return client_; }
  // Frames recorded so far.
  std::size_t Recorded() const { return recorded_.load(); }
  // Waits until `frames` have been recorded (at most `seconds`); true if so.
  bool WaitFor(std::size_t frames, double seconds) const;
  // The recording so far.
  std::vector<float> Received() const;

 private:
  static int OnProcess(jack_nframes_t frames, void* self);

  jack_client_t* client_ = nullptr;
  jack_port_t* send_ = nullptr;
  jack_port_t* receive_ = nullptr;
  Signal signal_;
  std::vector<float> recording_;
  std::atomic<std::size_t> recorded_{0};
  std::int64_t sent_ = 0;
  bool active_ = false;
};

// RMS of samples [from, to) in dB SPL on the board's level scale (RMS 1.0 is 100 dB SPL).
double LevelDbSpl(const std::vector<float>& samples, std::size_t from, std::size_t to);

// The level a steady sound holds over [from, to): the median of its 10 ms
// levels at `rate`, so that a period a busy machine delivered late (a click
// the compressor then lifts) does not move it. What a test of sound through
// a real-time server measures.
double SteadyLevelDbSpl(const std::vector<float>& samples, std::size_t from, std::size_t to, int rate);

}  // namespace varnholt::audio_test
