// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/audio/jack_device.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "board/audio/jack_client_open.h"

namespace varnholt::board::audio {

namespace {

constexpr std::size_t LargestPeriodPrepared = 4096;  // larger ones are taken in parts

const char* const PortNames[4] = {"in_left", "in_right", "out_left", "out_right"};

}  // namespace

JackDevice::JackDevice(const JackSettings& settings) {
  client_ = OpenJackClient(settings.clientName);
  try {
    for (std::size_t i = 0; i < ports_.size(); ++i) {
      const unsigned long direction = i < 2 ? JackPortIsInput : JackPortIsOutput;
      ports_[i] = jack_port_register(client_, PortNames[i], JACK_DEFAULT_AUDIO_TYPE, direction, 0);
      if (ports_[i] == nullptr) throw std::runtime_error(std::string("cannot register the JACK port ") + PortNames[i]);
    }
    rate_ = static_cast<int>(jack_get_sample_rate(client_));
    const std::size_t period = jack_get_buffer_size(client_);
    adapter_ = std::make_unique<PeriodAdapter>(rate_, std::max(period, LargestPeriodPrepared));
    adapter_->Prepare(period);
    TakeDelays();
    jack_set_process_callback(client_, &JackDevice::OnProcess, this);
    jack_on_info_shutdown(client_, &JackDevice::OnShutdown, this);
  } catch (...) {
    jack_client_close(client_);
    throw;
  }
}

JackDevice::~JackDevice() {
  Stop();
  jack_client_close(client_);
}

void JackDevice::Start(SampleHandler& handler) {
  if (lost_) throw std::runtime_error("the JACK server has gone away");
  handler_ = &handler;
  if (active_) return;
  if (jack_activate(client_) != 0) {
    handler_ = nullptr;
    throw std::runtime_error("the JACK server refuses to run the client");
  }
  active_ = true;
}

void JackDevice::Detach() {
  handler_ = nullptr;
  // A callback that took the handler before is over within a period; a
  // server stopped in the middle of one is not waited on for long.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (inCallback_.load() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void JackDevice::ConnectToSystem(bool capture, bool playback) {
  if (capture) Connect(true);
  if (playback) Connect(false);
}

void JackDevice::Stop() {
  handler_ = nullptr;
  if (!active_) return;
  if (!lost_) jack_deactivate(client_);
  active_ = false;
}

void JackDevice::TakeDelays() {
  period_ = adapter_->Period();
  delayFrames_ = adapter_->DelayFrames();
  conversionInMs_ = adapter_->ConversionInMs();
  conversionOutMs_ = adapter_->ConversionOutMs();
}

wire::LatencyParts JackDevice::Latency() const {
  const double msPerFrame = 1000.0 / rate_;
  wire::LatencyParts parts;
  parts.conversionInMs = static_cast<float>(conversionInMs_.load());
  parts.conversionOutMs = static_cast<float>(conversionOutMs_.load());
  const double adapterMs = static_cast<double>(delayFrames_.load()) * msPerFrame;
  parts.gatheringMs = static_cast<float>(std::max(0.0, adapterMs - conversionInMs_.load() - conversionOutMs_.load()));
  parts.periodMs = static_cast<float>(static_cast<double>(period_.load()) * msPerFrame);
  return parts;
}

void JackDevice::Connect(bool capture) {
  const char** system = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                       JackPortIsPhysical | (capture ? JackPortIsOutput : JackPortIsInput));
  const std::string what = capture ? "capture" : "playback";
  if (system == nullptr || system[0] == nullptr) {
    jack_free(system);
    throw std::runtime_error("the JACK server has no " + what + " ports");
  }
  for (std::size_t ear = 0; ear < 2; ++ear) {
    const char* other = system[1] != nullptr ? system[ear] : system[0];
    const char* ours = jack_port_name(ports_[capture ? ear : 2 + ear]);
    const int result = capture ? jack_connect(client_, other, ours) : jack_connect(client_, ours, other);
    if (result != 0 && result != EEXIST) {
      const std::string message = std::string("cannot connect ") + ours + " to " + other;
      jack_free(system);
      throw std::runtime_error(message);
    }
  }
  jack_free(system);
}

namespace {

// CPU time of the calling thread: what the callback itself spends, not the
// time others or the scheduler take from it.
std::int64_t ThreadCpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

int JackDevice::OnProcess(jack_nframes_t frames, void* self) {
  // libjack ends a client's process thread by cancelling it, at any point,
  // when the client is deactivated while its callback is still running (a
  // late period). Unwinding through the engine's noexcept code would end
  // the program, so the period runs with cancellation held off and a
  // pending one takes effect here, where nothing is left to unwind.
  int cancellation = PTHREAD_CANCEL_ENABLE;
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &cancellation);
  static_cast<JackDevice*>(self)->RunPeriod(frames);
  pthread_setcancelstate(cancellation, nullptr);
  return 0;
}

void JackDevice::RunPeriod(jack_nframes_t frames) noexcept {
  const std::int64_t started = ThreadCpuNanoseconds();
  const auto buffer = [&](std::size_t port) { return static_cast<float*>(jack_port_get_buffer(ports_[port], frames)); };
  if (frames != adapter_->Period() && frames <= LargestPeriodPrepared) {
    adapter_->Prepare(frames);
    TakeDelays();
  }
  inCallback_ = true;
  SampleHandler* handler = handler_.load();
  if (handler == nullptr) {
    std::fill(buffer(2), buffer(2) + frames, 0.0f);
    std::fill(buffer(3), buffer(3) + frames, 0.0f);
  } else {
    const bool full = adapter_->Process(buffer(0), buffer(1), buffer(2), buffer(3), frames, *handler);
    const auto peaks = handler->PlayedPeaks();
    for (std::size_t ear = 0; ear < 2; ++ear) {
      float* played = buffer(2 + ear);
      for (jack_nframes_t i = 0; i < frames; ++i) played[i] = std::clamp(played[i], -peaks[ear], peaks[ear]);
    }
    const std::int64_t spent = ThreadCpuNanoseconds() - started;
    if (!full || spent * rate_ > std::int64_t{frames} * 1'000'000'000) ++ownXruns_;
  }
  inCallback_ = false;
}

void JackDevice::OnShutdown(jack_status_t, const char*, void* self) { static_cast<JackDevice*>(self)->lost_ = true; }

}  // namespace varnholt::board::audio
