// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/audio/board_sound.h"

#include <stdexcept>

#include "board/audio/sound_clocks.h"

namespace varnholt::board::audio {

namespace {

// The engine's delay: what remains of a frame after its hop (64 samples).
double EngineLatencyMs(server::BoardEngineLoop& loop) {
  const int samples = loop.WithBoard([](Board& board) { return board.Engine() ? board.Engine()->LatencySamples() : 0; });
  return 1000.0 * samples / SampleRate;
}

template <typename Make>
auto Named(const std::filesystem::path& file, Make make) {
  try {
    return make();
  } catch (const std::exception& failure) {
    throw std::runtime_error(file.string() + ": " + failure.what());
  }
}

}  // namespace

BoardSound::BoardSound(JackSettings jack) : jackSettings_(std::move(jack)) {
  route_ = std::make_unique<SoundRoute>(SoundSettings{}, nullptr, nullptr);
}

BoardSound::~BoardSound() { Stop(); }

void BoardSound::Start(server::BoardEngineLoop& loop) {
  Stop();
  std::lock_guard guard(lock_);
  loop_ = &loop;
  StartProgramSound();
  stopping_ = false;
  watch_ = std::thread([this] { Watch(); });
}

void BoardSound::Stop() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (watch_.joinable()) watch_.join();
  std::lock_guard guard(lock_);
  StopClock();
  jack_.reset();
}

void BoardSound::Watch() {
  std::unique_lock guard(lock_);
  while (!wake_.wait_for(guard, std::chrono::milliseconds(200), [this] { return stopping_; })) {
    if (!jack_ || !jack_->Lost()) continue;
    StopClock();
    jack_.reset();
    StartProgramSound();
    jackLost_ = true;
  }
}

void BoardSound::StartProgramSound() {
  route_ = std::make_unique<SoundRoute>(SoundSettings{}, nullptr, nullptr);
  clock_ = std::make_unique<server::MonotonicBlockClock>();
  clock_->Start(*loop_);
}

void BoardSound::StopClock() {
  if (clock_) clock_->Stop();
  clock_.reset();
  if (route_ && route_->Recorder() != nullptr) {
    route_->Recorder()->Finish();
    lastRecording_ = route_->Recorder()->Report();
  }
}

void BoardSound::Apply(const SoundSettings& settings) {
  std::lock_guard applying(applying_);
  bool liveJack = false;
  {
    std::lock_guard guard(lock_);
    if (loop_ == nullptr) throw std::logic_error("the board's sound is not started");
    liveJack = jack_ && !jack_->Lost();
  }
  // The slow parts (reading and converting a file, opening a JACK client)
  // hold nothing the status or the clock needs.
  std::unique_ptr<WavInput> file;
  if (settings.input == SoundInput::File) {
    file = Named(settings.inputFile, [&] { return std::make_unique<WavInput>(settings.inputFile); });
  }
  std::unique_ptr<WavRecorder> recorder;
  if (settings.output == SoundOutput::File) {
    recorder = Named(settings.outputFile, [&] { return std::make_unique<WavRecorder>(settings.outputFile); });
  }
  // A client of a server that went away leaves its name free.
  std::unique_ptr<JackDevice> device;
  if (settings.UsesJack() && !liveJack) device = std::make_unique<JackDevice>(jackSettings_);

  std::lock_guard guard(lock_);
  if (settings.UsesJack() && !device && (!jack_ || jack_->Lost())) {
    throw std::runtime_error("the JACK server has gone away");
  }
  StopClock();
  jackLost_ = false;
  route_ = std::make_unique<SoundRoute>(settings, std::move(file), std::move(recorder));
  if (settings.UsesJack()) {
    if (device) jack_ = std::move(device);
    clock_ = std::make_unique<JackBlockClock>(*jack_, *route_);
  } else {
    jack_.reset();
    if (settings.UsesFile()) {
      clock_ = TimedRouteClock(*route_);
    } else {
      clock_ = std::make_unique<server::MonotonicBlockClock>();
    }
  }
  try {
    clock_->Start(*loop_);
    if (settings.connect && jack_) {
      jack_->ConnectToSystem(settings.input == SoundInput::Jack, settings.output == SoundOutput::Jack);
    }
  } catch (...) {
    // The board keeps running on its own clock with the program's stimuli.
    StopClock();
    jack_.reset();
    StartProgramSound();
    throw;
  }
}

SoundSettings BoardSound::Settings() const {
  std::lock_guard guard(lock_);
  return route_->Settings();
}

SoundStatus BoardSound::Status() const {
  std::lock_guard guard(lock_);
  const SoundSettings& settings = route_->Settings();
  SoundStatus status;
  status.audio = settings.UsesJack() ? "jack" : settings.UsesFile() ? "file" : "none";
  status.input = InputText(settings);
  status.output = OutputText(settings);
  if (loop_ != nullptr) status.latencyMs = EngineLatencyMs(*loop_);
  status.jackLost = jackLost_;
  if (jack_) {
    status.rate = jack_->Rate();
    status.period = jack_->Period();
    status.latencyMs += jack_->DelayMs();
    status.xruns = jack_->OwnXruns();
  } else {
    status.rate = SampleRate;
    status.period = BlockSize;
  }
  if (route_->Recorder() != nullptr) {
    status.recording = route_->Recorder()->Report();
  } else {
    status.recording = lastRecording_;
  }
  return status;
}

}  // namespace varnholt::board::audio

namespace varnholt::board::audio {

std::string BoardSound::Apply(const wire::Sound& request) {
  try {
    Apply(ParseSoundSettings(request.input, request.output, request.connect, "/"));
    return {};
  } catch (const std::exception& failure) {
    return failure.what();
  }
}

wire::SoundState BoardSound::State() const {
  const SoundStatus status = Status();
  wire::SoundState state;
  state.audio = status.audio;
  state.input = status.input;
  state.output = status.output;
  state.rate = static_cast<std::uint32_t>(status.rate);
  state.period = static_cast<std::uint32_t>(status.period);
  state.latencyMs = static_cast<float>(status.latencyMs);
  state.xruns = status.xruns;
  state.jackLost = status.jackLost;
  if (const auto& recording = status.recording) {
    state.recordingFile = recording->target.string();
    state.recordingBytes = recording->bytes;
    state.recordingLimitBytes = recording->limitBytes;
    state.recordingError = recording->error;
    state.recordingState = !recording->error.empty() ? "failed"
                           : recording->limitReached ? "size limit"
                           : recording->finished     ? "done"
                                                     : "recording";
  }
  return state;
}

}  // namespace varnholt::board::audio
