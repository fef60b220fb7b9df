// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/audio/stream_resampler.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace varnholt::board::audio {

namespace {
constexpr int Channels = 2;
}

StreamResampler::StreamResampler(int fromRate, int toRate) : ratio_(static_cast<double>(toRate) / fromRate) {
  if (fromRate <= 0 || toRate <= 0 || src_is_valid_ratio(ratio_) == 0) {
    throw std::runtime_error("cannot convert " + std::to_string(fromRate) + " Hz to " + std::to_string(toRate) + " Hz");
  }
  if (fromRate == toRate) return;
  int error = 0;
  state_ = src_new(SRC_SINC_FASTEST, Channels, &error);
  if (state_ == nullptr) throw std::runtime_error(std::string("sample rate converter: ") + src_strerror(error));
}

StreamResampler::~StreamResampler() {
  if (state_ != nullptr) src_delete(state_);
}

std::size_t StreamResampler::MaxOutputFrames(std::size_t inputFrames) const {
  return static_cast<std::size_t>(std::ceil(static_cast<double>(inputFrames) * ratio_)) + 16;
}

std::size_t StreamResampler::Convert(const float* in, std::size_t frames, float* out, std::size_t capacity) {
  if (state_ == nullptr) {
    const std::size_t copied = std::min(frames, capacity);
    std::copy(in, in + copied * Channels, out);
    return copied;
  }
  std::size_t made = 0;
  while (frames > 0 && made < capacity) {
    SRC_DATA data{};
    data.data_in = in;
    data.input_frames = static_cast<long>(frames);
    data.data_out = out + made * Channels;
    data.output_frames = static_cast<long>(capacity - made);
    data.src_ratio = ratio_;
    if (src_process(state_, &data) != 0) break;
    in += static_cast<std::size_t>(data.input_frames_used) * Channels;
    frames -= static_cast<std::size_t>(data.input_frames_used);
    made += static_cast<std::size_t>(data.output_frames_gen);
    if (data.input_frames_used == 0 && data.output_frames_gen == 0) break;
  }
  return made;
}

void StreamResampler::Reset() {
  if (state_ != nullptr) src_reset(state_);
}

}  // namespace varnholt::board::audio
