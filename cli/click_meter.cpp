// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/click_meter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>

#include "board/audio/jack_client_open.h"

namespace varnholt::cli {

namespace {

constexpr float ClickAmplitude = 0.5f;
constexpr int ClicksPerSecond = 5;
// A click that comes back weaker than this is not taken for one.
constexpr float LeastHeard = 1e-3f;

double Ms(std::int64_t frames, int rate) { return 1000.0 * static_cast<double>(frames) / rate; }

}  // namespace

double ClickDelays::MedianMs() const {
  std::vector<std::int64_t> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t middle = sorted.size() / 2;
  const std::int64_t twice = sorted.size() % 2 == 1 ? 2 * sorted[middle] : sorted[middle - 1] + sorted[middle];
  return Ms(twice, rate) / 2.0;
}
double ClickDelays::LeastMs() const { return Ms(*std::min_element(frames.begin(), frames.end()), rate); }
double ClickDelays::MostMs() const { return Ms(*std::max_element(frames.begin(), frames.end()), rate); }

ClickMeter::ClickMeter() {
  client_ = board::audio::OpenJackClient("varnholt-latency");
  send_ = jack_port_register(client_, "send", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  receive_ = jack_port_register(client_, "receive", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  rate_ = static_cast<int>(jack_get_sample_rate(client_));
  spacing_ = rate_ / ClicksPerSecond;
  if (send_ == nullptr || receive_ == nullptr || jack_set_process_callback(client_, &ClickMeter::OnProcess, this) != 0 ||
      jack_activate(client_) != 0) {
    jack_client_close(client_);
    throw std::runtime_error("the JACK server will not run the client varnholt-latency");
  }
}

ClickMeter::~ClickMeter() {
  jack_deactivate(client_);
  jack_client_close(client_);
}

ClickDelays ClickMeter::Measure(const std::string& to, const std::string& from, int count) {
  jack_port_disconnect(client_, send_);
  jack_port_disconnect(client_, receive_);
  if (jack_connect(client_, jack_port_name(send_), to.c_str()) != 0) {
    throw std::runtime_error("cannot connect to " + to);
  }
  const int back = jack_connect(client_, from.c_str(), jack_port_name(receive_));
  if (back != 0 && back != EEXIST) {  // already made when the loop is our own
    throw std::runtime_error("cannot connect from " + from);
  }
  return Run(count);
}

ClickDelays ClickMeter::MeasureOwnLoop(int count) {
  return Measure(jack_port_name(receive_), jack_port_name(send_), count);
}

ClickDelays ClickMeter::Run(int count) {
  recording_.assign(static_cast<std::size_t>(spacing_ * (count + 1)), 0.0f);
  recorded_ = 0;
  running_ = true;
  // The callback writes to the recording from here on; JACK's period
  // cannot stall for long without the server dropping the client.
  const auto seconds = static_cast<double>(count + 1) / ClicksPerSecond + 2.0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (recorded_.load() < recording_.size()) {
    if (std::chrono::steady_clock::now() > end) {
      running_ = false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      throw std::runtime_error("the JACK server stopped running the client varnholt-latency");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  running_ = false;
  // A callback that saw the run going is over long before the next run
  // touches the recording.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ClickDelays delays{.rate = rate_, .frames = {}};
  for (int click = 0; click < count; ++click) {
    const auto sentAt = spacing_ * click + spacing_ / 2;
    const auto from = recording_.begin() + sentAt;
    const auto loudest = std::max_element(from, from + spacing_, [](float a, float b) { return std::abs(a) < std::abs(b); });
    if (std::abs(*loudest) < LeastHeard) {
      ++delays.lost;
    } else {
      delays.frames.push_back(loudest - from);
    }
  }
  if (delays.frames.empty()) {
    throw std::runtime_error(count == 1 ? "the click did not come back"
                                        : "none of the " + std::to_string(count) + " clicks came back");
  }
  return delays;
}

int ClickMeter::OnProcess(jack_nframes_t frames, void* self) {
  auto& meter = *static_cast<ClickMeter*>(self);
  auto* out = static_cast<float*>(jack_port_get_buffer(meter.send_, frames));
  const auto* in = static_cast<const float*>(jack_port_get_buffer(meter.receive_, frames));
  std::fill(out, out + frames, 0.0f);
  if (!meter.running_.load()) return 0;
  const std::size_t at = meter.recorded_.load();
  const std::size_t take = std::min<std::size_t>(frames, meter.recording_.size() - at);
  for (std::size_t i = 0; i < take; ++i) {
    const auto frame = static_cast<std::int64_t>(at + i);
    if (frame % meter.spacing_ == meter.spacing_ / 2) out[i] = ClickAmplitude;
  }
  std::copy(in, in + take, meter.recording_.begin() + static_cast<std::ptrdiff_t>(at));
  meter.recorded_ = at + take;
  return 0;
}

}  // namespace varnholt::cli
