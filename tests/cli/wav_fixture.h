// SPDX-License-Identifier: GPL-3.0-or-later
// Sound files for the tests: tones and noise written and read with libsndfile.
#pragma once

#include <sndfile.h>

#include <filesystem>
#include <vector>

namespace varnholt::cli::test {

struct Sound {
  int rate = 24000;
  int channels = 1;
  std::vector<float> samples;  // interleaved

  std::size_t Frames() const { return samples.size() / static_cast<std::size_t>(channels); }
  std::vector<float> Channel(int index) const;
};

void WriteSound(const std::filesystem::path& path, const Sound& sound, int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT);
Sound ReadSound(const std::filesystem::path& path);

std::vector<float> Tone(double frequency, double amplitude, int rate, std::size_t frames);
std::vector<float> Noise(unsigned seed, double amplitude, std::size_t frames);
// Channels of equal length, interleaved.
std::vector<float> Interleave(const std::vector<std::vector<float>>& channels);

// RMS of samples [from, to) in dB relative to a full-scale sine (amplitude 1).
double LevelDbFs(const std::vector<float>& samples, std::size_t from, std::size_t to);

}  // namespace varnholt::cli::test
