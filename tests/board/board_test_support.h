// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the board tests: parameter blocks,
// tones at bin centres, WAV files and level readings.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/engine/level_scale.h"
#include "protocol/dsp_protocol.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::board::testing {

using TempFolder = test_support::TemporaryFolder;

inline std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }
inline float Value(std::uint32_t bits) { return std::bit_cast<float>(bits); }
inline float Factor(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }
inline double Db(double v) { return 20.0 * std::log10(v); }

// One setting for every band of both ears: gains in dB, the knee in dB SPL
// (calibrated by LevelOffsetDb as the tool does), times in blocks.
struct Setting {
  double highDb = 0.0, lowDb = 0.0, kneeDbSpl = 200.0;
  std::int32_t attack = 0, release = 0;
};

inline ParamBlock Words(const Setting& s) {
  ParamBlock w{};
  for (const Ear ear : BothEars) {
    for (int b = 0; b < BandCount; ++b) {
      w[GainWord(ear, GainRow::High, b)] = Bits(Factor(s.highDb));
      w[GainWord(ear, GainRow::Low, b)] = Bits(Factor(s.lowDb));
      w[KneeWord(ear, b)] = Bits(Factor(s.kneeDbSpl + LevelOffsetDb));
    }
  }
  w[AttackWord] = static_cast<std::uint32_t>(s.attack);
  w[ReleaseWord] = static_cast<std::uint32_t>(s.release);
  return w;
}

inline double BinCentreHz(int bin) { return bin * double(SampleRate) / (2 * BinCount); }

// A steady sine at a bin centre, generated block by block.
class Tone {
 public:
  Tone(int bin, double dbSpl) : step_(2.0 * std::numbers::pi * BinCentreHz(bin) / SampleRate),
                                amplitude_(SineAmplitude(dbSpl)) {}
  std::array<float, BlockSize> Next() {
    std::array<float, BlockSize> block{};
    for (auto& s : block) s = static_cast<float>(amplitude_ * std::sin(step_ * n_++));
    return block;
  }

 private:
  double step_, amplitude_;
  std::int64_t n_ = 0;
};

// A float WAV of 20 blocks: a tone at 60 dB SPL left, at 50 dB SPL right.
inline void WriteStereoWav(const std::filesystem::path& path, int sampleRate, int leftBin, int rightBin) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  Tone left(leftBin, 60.0), right(rightBin, 50.0);
  for (int i = 0; i < 20; ++i) {
    const auto l = left.Next(), r = right.Next();
    float frames[2 * BlockSize];
    for (int n = 0; n < BlockSize; ++n) {
      frames[2 * n] = l[n];
      frames[2 * n + 1] = r[n];
    }
    sf_writef_float(file, frames, BlockSize);
  }
  sf_close(file);
}

inline double RmsDb(const std::vector<float>& samples) {
  double squares = 0.0;
  for (float s : samples) squares += double(s) * s;
  return Db(std::sqrt(squares / samples.size()));
}

}  // namespace varnholt::board::testing
