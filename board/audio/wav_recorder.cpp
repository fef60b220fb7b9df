// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/audio/wav_recorder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "files/io_error_text.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::board::audio {

namespace {

constexpr std::size_t FrameBytes = 2 * sizeof(float);
constexpr std::size_t RingBytes = std::size_t{2} * SampleRate * FrameBytes;  // two seconds
constexpr auto WritePeriod = std::chrono::milliseconds(20);

}  // namespace

WavRecorder::WavRecorder(const std::filesystem::path& target, std::uint64_t limitBytes)
    : target_(target), limitBytes_(limitBytes / FrameBytes * FrameBytes) {
  file_ = std::make_unique<ReplacementFile>(target_);
  SF_INFO info{};
  info.samplerate = SampleRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  sound_ = sf_open_fd(file_->Descriptor(), SFM_WRITE, &info, SF_FALSE);
  if (sound_ == nullptr) throw std::runtime_error(sf_strerror(nullptr));
  ring_ = jack_ringbuffer_create(RingBytes);
  if (ring_ == nullptr) {
    sf_close(sound_);
    throw std::runtime_error("out of memory");
  }
  writer_ = std::thread([this] { Write(); });
}

WavRecorder::~WavRecorder() {
  Finish();
  jack_ringbuffer_free(ring_);
}

void WavRecorder::Push(const float* left, const float* right) noexcept {
  if (!open_.load(std::memory_order_relaxed)) return;
  if (jack_ringbuffer_write_space(ring_) < BlockSize * FrameBytes) {
    ++dropped_;
    return;
  }
  std::array<float, 2 * BlockSize> frames;
  for (int n = 0; n < BlockSize; ++n) {
    frames[static_cast<std::size_t>(2 * n)] = left[n];
    frames[static_cast<std::size_t>(2 * n + 1)] = right[n];
  }
  jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(frames.data()), sizeof frames);
}

void WavRecorder::Write() {
  while (true) {
    {
      std::unique_lock guard(lock_);
      if (wake_.wait_for(guard, WritePeriod, [this] { return stopping_; })) return;
    }
    Drain();
  }
}

void WavRecorder::Drain() {
  std::vector<float> frames;
  while (true) {
    const std::size_t ready = jack_ringbuffer_read_space(ring_) / FrameBytes;
    if (ready == 0) return;
    frames.resize(2 * ready);
    jack_ringbuffer_read(ring_, reinterpret_cast<char*>(frames.data()), ready * FrameBytes);
    if (sound_ == nullptr) continue;  // ended: the ring is only emptied
    const std::uint64_t room = (limitBytes_ - bytes_) / FrameBytes;
    const auto take = static_cast<sf_count_t>(std::min<std::uint64_t>(ready, room));
    errno = 0;
    const sf_count_t written = sf_writef_float(sound_, frames.data(), take);
    bytes_ += static_cast<std::uint64_t>(written) * FrameBytes;
    if (written != take) {
      const int cause = errno != 0 ? errno : ENOSPC;
      std::lock_guard guard(lock_);
      error_ = IoErrorText(cause);
      open_ = false;
      sf_close(sound_);
      sound_ = nullptr;
      file_.reset();  // removes the temporary file; the target stays as it was
    } else if (bytes_ >= limitBytes_) {
      Close(true);
    }
  }
}

void WavRecorder::Close(bool limitReached) {
  const int closed = sf_close(sound_);
  sound_ = nullptr;
  std::string error;
  try {
    if (closed != 0) throw std::runtime_error(sf_error_number(closed));
    file_->Commit();
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  file_.reset();
  std::lock_guard guard(lock_);
  error_ = error;
  limitReached_ = limitReached;
  open_ = false;
}

void WavRecorder::Finish() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
  Drain();
  if (sound_ != nullptr) Close(false);
}

WavRecorder::Status WavRecorder::Report() const {
  std::lock_guard guard(lock_);
  Status status;
  status.target = target_;
  status.bytes = bytes_;
  status.limitBytes = limitBytes_;
  status.limitReached = limitReached_;
  status.finished = !open_;
  status.droppedBlocks = dropped_;
  status.error = error_;
  return status;
}

}  // namespace varnholt::board::audio
