// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/audio/wav_input.h"

#include <sndfile.hh>

#include <cmath>
#include <stdexcept>

#include "board/audio/stream_resampler.h"
#include "files/input_file.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::board::audio {

namespace {

constexpr sf_count_t ChunkFrames = 4096;

}  // namespace

WavInput::WavInput(const std::filesystem::path& path) {
  SndfileHandle file(InputFile(path).Release(), /*close_desc=*/true, SFM_READ);
  if (file.rawHandle() == nullptr) throw std::runtime_error(file.strError());
  const int rate = file.samplerate();
  if (rate <= 0 || file.channels() < 1) throw std::runtime_error("not a sound file");
  if (file.frames() > sf_count_t{MaxSeconds} * rate) throw std::runtime_error("longer than ten minutes");

  StreamResampler converter(rate, SampleRate);
  const auto width = static_cast<std::size_t>(file.channels());
  std::vector<float> chunk(static_cast<std::size_t>(ChunkFrames) * width);
  std::vector<float> stereo(2 * static_cast<std::size_t>(ChunkFrames));
  std::vector<float> converted(2 * converter.MaxOutputFrames(ChunkFrames));
  const auto keep = [&](std::size_t frames) {
    for (std::size_t f = 0; f < frames; ++f) {
      left_.push_back(converted[2 * f]);
      right_.push_back(converted[2 * f + 1]);
    }
  };
  sf_count_t read = 0, total = 0;
  while ((read = file.readf(chunk.data(), ChunkFrames)) > 0) {
    for (sf_count_t f = 0; f < read; ++f) {
      const float* frame = &chunk[static_cast<std::size_t>(f) * width];
      stereo[2 * static_cast<std::size_t>(f)] = frame[0];
      stereo[2 * static_cast<std::size_t>(f) + 1] = frame[width > 1 ? 1 : 0];
    }
    keep(converter.Convert(stereo.data(), static_cast<std::size_t>(read), converted.data(), converted.size() / 2));
    total += read;
  }
  if (total == 0) throw std::runtime_error("holds no sound");
  // Silence pushes out what the converter still holds; the loop is the
  // file's length at 24 kHz.
  const auto wanted = static_cast<std::size_t>(std::llround(double(total) * SampleRate / rate));
  std::fill(stereo.begin(), stereo.end(), 0.0f);
  while (left_.size() < wanted) {
    const std::size_t made = converter.Convert(stereo.data(), ChunkFrames, converted.data(), converted.size() / 2);
    if (made == 0) break;
    keep(made);
  }
  left_.resize(std::max<std::size_t>(wanted, 1));
  right_.resize(left_.size());
}

void WavInput::Fill(float* left, float* right, int count) noexcept {
  for (int n = 0; n < count; ++n) {
    left[n] = left_[position_];
    right[n] = right_[position_];
    if (++position_ == left_.size()) position_ = 0;
  }
}

}  // namespace varnholt::board::audio
