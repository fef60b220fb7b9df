#include "board/engine/engine_parameters.h"

#include <bit>

namespace varnholt::board {

namespace {

std::array<double, 16> Curve(const std::array<std::uint32_t, ParameterWordCount>& words, int first) {
  std::array<double, 16> curve{};
  for (int b = 0; b < 16; ++b) curve[b] = std::bit_cast<float>(words[first + b]);
  return curve;
}

}  // namespace

EngineParameters EngineParameters::FromWords(const std::array<std::uint32_t, ParameterWordCount>& words) {
  EngineParameters p;
  p.words = words;
  p.ears[0] = {Curve(words, LeftHighWord), Curve(words, LeftLowWord), Curve(words, LeftKneeWord)};
  p.ears[1] = {Curve(words, RightHighWord), Curve(words, RightLowWord), Curve(words, RightKneeWord)};
  p.attackBlocks = static_cast<std::int32_t>(words[AttackWord]);
  p.releaseBlocks = static_cast<std::int32_t>(words[ReleaseWord]);
  return p;
}

EngineParameters EngineParameters::Unprogrammed() {
  std::array<std::uint32_t, ParameterWordCount> words{};
  for (int i = LeftHighWord; i < LeftKneeWord; ++i) words[i] = std::bit_cast<std::uint32_t>(1.0f);
  for (int i = LeftKneeWord; i < AttackWord; ++i) words[i] = std::bit_cast<std::uint32_t>(UnprogrammedKnee);
  return FromWords(words);
}

}  // namespace varnholt::board
