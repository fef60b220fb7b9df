// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/sim/wav_channel.h"

#include <sndfile.hh>

#include <algorithm>

#include "errors/operation_error.h"
#include "files/input_file.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::board {

namespace {

// Longest WAV taken in: ten minutes.
constexpr sf_count_t MaxFrames = 10 * 60 * SampleRate;
constexpr sf_count_t ChunkFrames = 4096;

}  // namespace

std::optional<std::vector<float>> ReadWavChannel(const std::filesystem::path& path, int channel,
                                                 std::string* problem) {
  const auto refused = [&](std::string why) -> std::optional<std::vector<float>> {
    if (problem != nullptr) *problem = std::move(why);
    return std::nullopt;
  };
  int fd = -1;
  try {
    fd = InputFile(path).Release();
  } catch (const OperationError& failure) {
    return refused(failure.what());
  }
  SndfileHandle file(fd, /*close_desc=*/true, SFM_READ);
  const int channels = file.channels();
  if (file.rawHandle() == nullptr || channels < 1) return refused(file.strError());
  if (file.samplerate() != SampleRate) {
    return refused("at " + std::to_string(file.samplerate()) + " Hz, not " + std::to_string(SampleRate) + " Hz");
  }
  if (file.frames() < 1) return refused("holds no sound");
  if (file.frames() > MaxFrames) return refused("longer than ten minutes");
  channel = std::clamp(channel, 0, channels - 1);
  std::vector<float> samples;
  samples.reserve(static_cast<std::size_t>(file.frames()));
  std::vector<float> chunk(static_cast<std::size_t>(ChunkFrames * channels));
  sf_count_t read = 0;
  while ((read = file.readf(chunk.data(), ChunkFrames)) > 0) {
    for (sf_count_t f = 0; f < read; ++f) samples.push_back(chunk[static_cast<std::size_t>(f * channels + channel)]);
  }
  if (samples.empty()) return refused("holds no sound");
  return samples;
}

}  // namespace varnholt::board
