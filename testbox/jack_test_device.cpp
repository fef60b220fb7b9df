// SPDX-License-Identifier: GPL-3.0-or-later
#include "testbox/jack_test_device.h"

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "board/audio/jack_client_open.h"
#include "testbox/tone_fit.h"

namespace varnholt::testbox {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr auto PollInterval = std::chrono::milliseconds(50);
// Playing that does not move for this long has stopped.
constexpr auto StallDeadline = std::chrono::seconds(2);
constexpr auto CallbackWait = std::chrono::milliseconds(500);
constexpr double CalibrationSeconds = 3.0;
// Of the recording's power, the reference tone holds at least this share.
constexpr double ReferenceShare = 0.9;

constexpr std::array<const char*, 2> OutNames = {"out_left", "out_right"};
constexpr std::array<const char*, 2> InNames = {"in_left", "in_right"};

}  // namespace

bool IsTestBoxPort(const std::string& port) { return port.starts_with(std::string(JackClientName) + ":"); }

JackTestDevice::JackTestDevice(const JackPorts& ports, double fullScaleDbSpl)
    : ports_(ports), fullScaleDbSpl_(fullScaleDbSpl), client_(board::audio::OpenJackClient(JackClientName)) {
  try {
    rate_ = static_cast<int>(jack_get_sample_rate(client_));
    for (std::size_t e = 0; e < 2; ++e) {
      const auto check = [&](const std::string& name, unsigned long flag, const char* wrongWay) {
        if (name.empty()) return;
        const jack_port_t* port = jack_port_by_name(client_, name.c_str());
        if (port == nullptr) throw std::runtime_error("no JACK port is named " + name);
        if ((jack_port_flags(port) & flag) == 0) throw std::runtime_error("the JACK port " + name + wrongWay);
      };
      check(ports_.playTo[e], JackPortIsInput, " takes no sound (it is an output)");
      check(ports_.recordFrom[e], JackPortIsOutput, " gives no sound (it is an input)");
      out_[e] = Register(OutNames[e], JackPortIsOutput);
      in_[e] = Register(InNames[e], JackPortIsInput);
    }
    jack_set_process_callback(client_, &JackTestDevice::OnProcess, this);
    if (jack_activate(client_) != 0) throw std::runtime_error("the JACK server refuses to run the test box's client");
    for (std::size_t e = 0; e < 2; ++e) {
      const std::string own = std::string(JackClientName) + ":";
      if (!ports_.playTo[e].empty() && jack_connect(client_, (own + OutNames[e]).c_str(), ports_.playTo[e].c_str()) != 0) {
        throw std::runtime_error("cannot connect the test signal to " + ports_.playTo[e]);
      }
      if (!ports_.recordFrom[e].empty() &&
          jack_connect(client_, ports_.recordFrom[e].c_str(), (own + InNames[e]).c_str()) != 0) {
        throw std::runtime_error("cannot connect " + ports_.recordFrom[e] + " to the test box");
      }
    }
  } catch (...) {
    jack_client_close(client_);
    throw;
  }
}

JackTestDevice::~JackTestDevice() {
  jack_deactivate(client_);
  jack_client_close(client_);
}

jack_port_t* JackTestDevice::Register(const char* name, unsigned long direction) {
  jack_port_t* port = jack_port_register(client_, name, JACK_DEFAULT_AUDIO_TYPE, direction, 0);
  if (port == nullptr) throw std::runtime_error(std::string("cannot register the JACK port ") + name);
  return port;
}

int JackTestDevice::OnProcess(jack_nframes_t frames, void* self) {
  auto& device = *static_cast<JackTestDevice*>(self);
  std::array<float*, 2> out{}, in{};
  for (std::size_t e = 0; e < 2; ++e) {
    out[e] = static_cast<float*>(jack_port_get_buffer(device.out_[e], frames));
    in[e] = static_cast<float*>(jack_port_get_buffer(device.in_[e], frames));
  }
  const bool running = device.running_.load(std::memory_order_acquire);
  const std::size_t position = device.position_.load(std::memory_order_relaxed);
  for (std::size_t e = 0; e < 2; ++e) {
    for (std::size_t i = 0; i < frames; ++i) {
      const std::size_t n = position + i;
      const bool playing = running && n < device.recorded_[e].size();
      out[e][i] = playing && n < (*device.played_)[e].size() ? (*device.played_)[e][n] : 0.0f;
      if (playing) device.recorded_[e][n] = in[e][i];
    }
  }
  if (running) device.position_.store(position + frames, std::memory_order_release);
  device.callbacks_.fetch_add(1, std::memory_order_release);
  return 0;
}

void JackTestDevice::WaitForCallbacks() const {
  const std::uint64_t seen = callbacks_.load(std::memory_order_acquire);
  const auto end = SteadyClock::now() + CallbackWait;
  while (callbacks_.load(std::memory_order_acquire) < seen + 2 && SteadyClock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void JackTestDevice::Calibrate() {
  const EarSignals silence{std::vector<float>(static_cast<std::size_t>(CalibrationSeconds * rate_), 0.0f),
                           std::vector<float>(static_cast<std::size_t>(CalibrationSeconds * rate_), 0.0f)};
  const std::size_t ear = ports_.recordFrom[0].empty() ? 1 : 0;
  const EarSignals recorded = Play(silence, {});
  // The last second: the calibrator has been on for a while by then.
  const std::size_t count = static_cast<std::size_t>(rate_);
  const float* last = recorded[ear].data() + recorded[ear].size() - count;
  const double amplitude = ToneAmplitude(last, count, CalibratorHz, rate_);
  double meanSquare = 0.0;
  for (std::size_t n = 0; n < count; ++n) meanSquare += static_cast<double>(last[n]) * last[n] / count;
  // A tone of amplitude a has the mean square a²/2; the rest is not the reference.
  if (amplitude <= 0.0 || amplitude * amplitude / 2.0 < ReferenceShare * meanSquare) {
    throw std::runtime_error("no " + std::to_string(static_cast<int>(CalibratorHz)) + " Hz reference came in on " +
                             ports_.recordFrom[ear]);
  }
  fullScaleDbSpl_ = CalibratorDbSpl - 20.0 * std::log10(amplitude);
}

EarSignals JackTestDevice::Play(const EarSignals& signals, const ProgressReport& progress) {
  const std::size_t frames = signals[0].size() + static_cast<std::size_t>(RecordingMarginSeconds * rate_);
  running_.store(false, std::memory_order_release);
  WaitForCallbacks();
  played_ = &signals;
  for (auto& ear : recorded_) ear.assign(frames, 0.0f);
  position_.store(0);
  running_.store(true, std::memory_order_release);
  // JACK may run slower than real time on a busy machine; only a stop counts.
  std::size_t reached = 0;
  auto lastMove = SteadyClock::now();
  while (reached < frames) {
    std::this_thread::sleep_for(PollInterval);
    const std::size_t now = position_.load(std::memory_order_acquire);
    if (now != reached) {
      reached = now;
      lastMove = SteadyClock::now();
    } else if (SteadyClock::now() - lastMove > StallDeadline) {
      throw std::runtime_error("the JACK server stopped running the test box");
    }
    if (progress) progress(static_cast<double>(reached) / static_cast<double>(frames));
  }
  // The callback writes no sample at or past `frames`.
  return recorded_;
}

}  // namespace varnholt::testbox
