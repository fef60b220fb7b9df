// The compressor settings decoded from the 98 parameter words, with the words
// themselves kept for the read-back replies.
#pragma once

#include <array>
#include <cstdint>

namespace varnholt::board {

inline constexpr int ParameterWordCount = 98;

struct EarParameters {
  std::array<double, 16> high{};
  std::array<double, 16> low{};
  std::array<double, 16> knee{};
};

struct EngineParameters {
  std::array<std::uint32_t, ParameterWordCount> words{};
  std::array<EarParameters, 2> ears{};  // left, right
  std::int32_t attackBlocks = 0;
  std::int32_t releaseBlocks = 0;

  static EngineParameters FromWords(const std::array<std::uint32_t, ParameterWordCount>& words);
  // What an unprogrammed board holds: all gains 1.0, all knees UnprogrammedKnee,
  // attack and release 0 (immediate).
  static EngineParameters Unprogrammed();
};

// 1e12, 240 dB in magnitude units: 140 dB SPL with the usual calibration.
inline constexpr float UnprogrammedKnee = 1.0e12f;

// Word indices (from 0) of each curve's first band.
inline constexpr int LeftHighWord = 0, LeftLowWord = 16, RightHighWord = 32, RightLowWord = 48;
inline constexpr int LeftKneeWord = 64, RightKneeWord = 80, AttackWord = 96, ReleaseWord = 97;

}  // namespace varnholt::board
