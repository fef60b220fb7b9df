#include "cli/block_listing.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "tables/ear_table.h"

namespace varnholt::cli {

namespace {

constexpr int GainAndKneeWords = 96;
constexpr int AttackWord = 97;
// Factors from 1e-6 up to 1e9 read best in plain decimals; others in E-notation.
constexpr float SmallestPlain = 1e-6f;
constexpr float LargestPlain = 1e9f;

std::string ValueText(int wordNumber, std::uint32_t word) {
  if (wordNumber > GainAndKneeWords) return std::to_string(static_cast<std::int32_t>(word));
  const float value = std::bit_cast<float>(word);
  const float magnitude = std::fabs(value);
  const bool plain = magnitude == 0.0f || (magnitude >= SmallestPlain && magnitude < LargestPlain);
  std::array<char, 64> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value,
                                    plain ? std::chars_format::fixed : std::chars_format::scientific);
  return std::string(text.data(), result.ptr);
}

}  // namespace

std::string WordMeaning(int wordNumber) {
  static constexpr std::array<const char*, 6> Groups = {"left H-Gain",  "left L-Gain", "right H-Gain",
                                                        "right L-Gain", "left knee",   "right knee"};
  if (wordNumber >= 1 && wordNumber <= GainAndKneeWords) {
    const int index = wordNumber - 1;
    return std::string(Groups[index / BandCount]) + " band " + std::to_string(index % BandCount + 1);
  }
  return wordNumber == AttackWord ? "attack time (blocks)" : "release time (blocks)";
}

std::string BlockListing(const ParamBlock& block) {
  std::string listing;
  for (int number = 1; number <= static_cast<int>(block.size()); ++number) {
    const std::uint32_t word = block[number - 1];
    std::array<char, 96> line{};
    std::snprintf(line.data(), line.size(), "%2d  %-21s  0x%08X  ", number, WordMeaning(number).c_str(),
                  static_cast<unsigned>(word));
    listing += line.data();
    listing += ValueText(number, word);
    listing += '\n';
  }
  return listing;
}

}  // namespace varnholt::cli
