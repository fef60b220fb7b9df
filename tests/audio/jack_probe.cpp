// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/audio/jack_probe.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace varnholt::audio_test {

JackProbe::JackProbe(std::size_t recordFrames) : recording_(recordFrames) {
  jack_status_t status{};
  client_ = jack_client_open("varnholt-probe", JackNoStartServer, &status);
  if (client_ == nullptr) throw std::runtime_error("the probe cannot open a JACK client");
  send_ = jack_port_register(client_, "send", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  receive_ = jack_port_register(client_, "receive", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  jack_set_process_callback(client_, &JackProbe::OnProcess, this);
}

JackProbe::~JackProbe() {
  Stop();
  jack_client_close(client_);
}

void JackProbe::Start(Signal signal, const std::string& sendTo, const std::string& receiveFrom) {
  signal_ = std::move(signal);
  if (jack_activate(client_) != 0) throw std::runtime_error("the probe cannot activate");
  active_ = true;
  if (jack_connect(client_, jack_port_name(send_), sendTo.c_str()) != 0 ||
      jack_connect(client_, receiveFrom.c_str(), jack_port_name(receive_)) != 0) {
    throw std::runtime_error("the probe cannot connect to " + sendTo + " and " + receiveFrom);
  }
}

void JackProbe::Stop() {
  if (active_) jack_deactivate(client_);
  active_ = false;
}

bool JackProbe::WaitFor(std::size_t frames, double seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (recorded_.load() < frames) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::vector<float> JackProbe::Received() const {
  return {recording_.begin(), recording_.begin() + static_cast<std::ptrdiff_t>(recorded_.load())};
}

int JackProbe::OnProcess(jack_nframes_t frames, void* self) {
  auto& probe = *static_cast<JackProbe*>(self);
  auto* out = static_cast<float*>(jack_port_get_buffer(probe.send_, frames));
  const auto* in = static_cast<const float*>(jack_port_get_buffer(probe.receive_, frames));
  for (jack_nframes_t i = 0; i < frames; ++i) out[i] = probe.signal_ ? probe.signal_(probe.sent_ + i) : 0.0f;
  probe.sent_ += frames;
  const std::size_t at = probe.recorded_.load();
  const std::size_t take = std::min<std::size_t>(frames, probe.recording_.size() - at);
  std::copy(in, in + take, probe.recording_.begin() + static_cast<std::ptrdiff_t>(at));
  probe.recorded_ = at + take;
  return 0;
}

double LevelDbSpl(const std::vector<float>& samples, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
  return 100.0 + 10.0 * std::log10(sum / static_cast<double>(to - from));
}

double SteadyLevelDbSpl(const std::vector<float>& samples, std::size_t from, std::size_t to, int rate) {
  const auto window = static_cast<std::size_t>(rate / 100);
  std::vector<double> levels;
  for (std::size_t at = from; at + window <= to; at += window) levels.push_back(LevelDbSpl(samples, at, at + window));
  if (levels.empty()) return LevelDbSpl(samples, from, to);
  const auto middle = levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2);
  std::nth_element(levels.begin(), middle, levels.end());
  return *middle;
}

}  // namespace varnholt::audio_test
