// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/cli/wav_fixture.h"

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace varnholt::cli::test {

std::vector<float> Sound::Channel(int index) const {
  std::vector<float> channel;
  for (std::size_t i = static_cast<std::size_t>(index); i < samples.size(); i += static_cast<std::size_t>(channels)) {
    channel.push_back(samples[i]);
  }
  return channel;
}

void WriteSound(const std::filesystem::path& path, const Sound& sound, int format) {
  SF_INFO info{};
  info.samplerate = sound.rate;
  info.channels = sound.channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) throw std::runtime_error("cannot write " + path.string());
  sf_writef_float(file, sound.samples.data(), static_cast<sf_count_t>(sound.Frames()));
  sf_close(file);
}

Sound ReadSound(const std::filesystem::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) throw std::runtime_error("cannot read " + path.string());
  Sound sound{info.samplerate, info.channels, std::vector<float>(static_cast<std::size_t>(info.frames * info.channels))};
  sf_readf_float(file, sound.samples.data(), info.frames);
  sf_close(file);
  return sound;
}

std::vector<float> Tone(double frequency, double amplitude, int rate, std::size_t frames) {
  std::vector<float> tone(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    tone[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate));
  }
  return tone;
}

std::vector<float> Noise(unsigned seed, double amplitude, std::size_t frames) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> uniform(static_cast<float>(-amplitude), static_cast<float>(amplitude));
  std::vector<float> noise(frames);
  for (float& sample : noise) sample = uniform(generator);
  return noise;
}

std::vector<float> Interleave(const std::vector<std::vector<float>>& channels) {
  std::vector<float> samples;
  for (std::size_t i = 0; i < channels.front().size(); ++i) {
    for (const auto& channel : channels) samples.push_back(channel[i]);
  }
  return samples;
}

double LevelDbFs(const std::vector<float>& samples, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  const double rms = std::sqrt(sum / static_cast<double>(to - from));
  return 20.0 * std::log10(rms * std::numbers::sqrt2);
}

}  // namespace varnholt::cli::test
