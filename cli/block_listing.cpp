#include "cli/block_listing.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "protocol/dsp_protocol.h"

namespace varnholt::cli {

namespace {

// Factors from 1e-6 up to 1e9 read best in plain decimals; others in E-notation.
constexpr float SmallestPlain = 1e-6f;
constexpr float LargestPlain = 1e9f;

bool IsTime(int index) { return index == AttackWord || index == ReleaseWord; }

std::string ValueText(int index, std::uint32_t word) {
  if (IsTime(index)) return std::to_string(static_cast<std::int32_t>(word));
  const float value = std::bit_cast<float>(word);
  const float magnitude = std::fabs(value);
  const bool plain = magnitude == 0.0f || (magnitude >= SmallestPlain && magnitude < LargestPlain);
  std::array<char, 64> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value,
                                    plain ? std::chars_format::fixed : std::chars_format::scientific);
  return std::string(text.data(), result.ptr);
}

std::string EarName(Ear ear) { return ear == Ear::Left ? "left" : "right"; }
std::string BandName(int band) { return " band " + std::to_string(band + 1); }

// What each word holds, laid out by the block's word positions.
const std::array<std::string, ParamBlockWords>& Meanings() {
  static const auto meanings = [] {
    std::array<std::string, ParamBlockWords> m;
    for (const Ear ear : BothEars) {
      for (int band = 0; band < BandCount; ++band) {
        m[GainWord(ear, GainRow::High, band)] = EarName(ear) + " H-Gain" + BandName(band);
        m[GainWord(ear, GainRow::Low, band)] = EarName(ear) + " L-Gain" + BandName(band);
        m[KneeWord(ear, band)] = EarName(ear) + " knee" + BandName(band);
      }
    }
    m[AttackWord] = "attack time (blocks)";
    m[ReleaseWord] = "release time (blocks)";
    return m;
  }();
  return meanings;
}

}  // namespace

std::string BlockListing(const ParamBlock& block) {
  std::string listing;
  for (int index = 0; index < ParamBlockWords; ++index) {
    const std::uint32_t word = block[index];
    std::array<char, 96> line{};
    // Words are numbered from 1 for people.
    std::snprintf(line.data(), line.size(), "%2d  %-21s  0x%08X  ", index + 1, Meanings()[index].c_str(),
                  static_cast<unsigned>(word));
    listing += line.data();
    listing += ValueText(index, word);
    listing += '\n';
  }
  return listing;
}

}  // namespace varnholt::cli
