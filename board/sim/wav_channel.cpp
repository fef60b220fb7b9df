#include "board/sim/wav_channel.h"

#include <sndfile.h>

#include <algorithm>
#include <memory>

#include "board/engine/compressor_engine.h"

namespace varnholt::board {

namespace {

// Longest WAV taken in: ten minutes.
constexpr sf_count_t MaxFrames = 10 * 60 * SampleRate;
constexpr sf_count_t ChunkFrames = 4096;

struct SoundFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

}  // namespace

std::optional<std::vector<float>> ReadWavChannel(const std::filesystem::path& path, int channel) {
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SoundFileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file || info.samplerate != SampleRate || info.channels < 1 || info.frames < 1 || info.frames > MaxFrames) {
    return std::nullopt;
  }
  channel = std::clamp(channel, 0, info.channels - 1);
  std::vector<float> samples;
  samples.reserve(static_cast<std::size_t>(info.frames));
  std::vector<float> chunk(static_cast<std::size_t>(ChunkFrames * info.channels));
  sf_count_t read = 0;
  while ((read = sf_readf_float(file.get(), chunk.data(), ChunkFrames)) > 0) {
    for (sf_count_t f = 0; f < read; ++f) samples.push_back(chunk[static_cast<std::size_t>(f * info.channels + channel)]);
  }
  if (samples.empty()) return std::nullopt;
  return samples;
}

}  // namespace varnholt::board
