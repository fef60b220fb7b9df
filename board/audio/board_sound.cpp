// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/audio/board_sound.h"

#include <stdexcept>

#include "board/audio/sound_clocks.h"
#include "board/server/monotonic_block_clock.h"

namespace varnholt::board::audio {

namespace {

// The engine's delay: its filter's, at equal gains.
double EngineLatencyMs(server::LockedBoard& board) {
  const int samples = board.WithBoard([](Board& held) { return held.Engine() ? held.Engine()->LatencySamples() : 0; });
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

void BoardSound::Start(server::LockedBoard& board) {
  Stop();
  std::lock_guard guard(lock_);
  board_ = &board;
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
  clock_->Start(*board_);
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
    if (board_ == nullptr) throw std::logic_error("the board's sound is not started");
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
    clock_->Start(*board_);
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

std::string BoardSound::Apply(const wire::Sound& request) {
  try {
    Apply(ParseSoundSettings(request.input, request.output, request.connect, "/"));
    return {};
  } catch (const std::exception& failure) {
    return failure.what();
  }
}

wire::SoundState BoardSound::State() const {
  std::lock_guard guard(lock_);
  const SoundSettings& settings = route_->Settings();
  wire::SoundState state;
  state.audio = settings.UsesJack() ? wire::JackWord : settings.UsesFile() ? wire::FileWord : wire::NoneWord;
  state.input = InputText(settings);
  state.output = OutputText(settings);
  state.jackLost = jackLost_;
  if (jack_) {
    state.rate = static_cast<std::uint32_t>(jack_->Rate());
    state.period = static_cast<std::uint32_t>(jack_->Period());
    state.latency = jack_->Latency();
    state.xruns = jack_->OwnXruns();
  } else {
    state.rate = SampleRate;
    state.period = BlockSize;
  }
  state.latency.filterMs = static_cast<float>(board_ != nullptr ? EngineLatencyMs(*board_) : 0.0);
  const auto recording = route_->Recorder() != nullptr ? std::optional(route_->Recorder()->Report()) : lastRecording_;
  if (recording) {
    state.recordingFile = recording->target.string();
    state.recordingBytes = recording->bytes;
    state.recordingLimitBytes = recording->limitBytes;
    state.recordingError = recording->error;
    state.recordingState = !recording->error.empty() ? wire::RecordingFailedWord
                           : recording->limitReached ? wire::RecordingSizeLimitWord
                           : recording->finished     ? wire::RecordingDoneWord
                                                     : wire::RecordingWord;
  }
  return state;
}

}  // namespace varnholt::board::audio
