// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/block_listing.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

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

std::string BandName(int band) { return " band " + std::to_string(band + 1); }

// What each word holds, laid out by the block's word positions.
const std::array<std::string, ParamBlockWords>& Meanings() {
  static const auto meanings = [] {
    std::array<std::string, ParamBlockWords> m;
    for (const Ear ear : BothEars) {
      for (int band = 0; band < BandCount; ++band) {
        m[GainWord(ear, GainRow::High, band)] = std::string(EarName(ear)) + " H-Gain" + BandName(band);
        m[GainWord(ear, GainRow::Low, band)] = std::string(EarName(ear)) + " L-Gain" + BandName(band);
        m[KneeWord(ear, band)] = std::string(EarName(ear)) + " knee" + BandName(band);
      }
    }
    m[AttackWord] = "attack time (blocks)";
    m[ReleaseWord] = "release time (blocks)";
    return m;
  }();
  return meanings;
}

std::string BitsText(std::uint32_t word) {
  std::array<char, 16> bits{};
  std::snprintf(bits.data(), bits.size(), "0x%08X", static_cast<unsigned>(word));
  return bits.data();
}

std::string TextListing(const ParamBlock& block) {
  std::string listing;
  for (int index = 0; index < ParamBlockWords; ++index) {
    std::array<char, 96> line{};
    // Words are numbered from 1 for people.
    std::snprintf(line.data(), line.size(), "%2d  %-21s  %s  ", index + 1, Meanings()[index].c_str(),
                  BitsText(block[index]).c_str());
    listing += line.data();
    listing += ValueText(index, block[index]);
    listing += '\n';
  }
  return listing;
}

std::string CsvListing(const ParamBlock& block) {
  // No meaning holds a comma or a quote, so no field needs quoting.
  std::string listing = "word,meaning,bits,value\n";
  for (int index = 0; index < ParamBlockWords; ++index) {
    listing += std::to_string(index + 1) + ',' + Meanings()[index] + ',' + BitsText(block[index]) + ',' +
               ValueText(index, block[index]) + '\n';
  }
  return listing;
}

// A finite value's text is a JSON number, kept in its shortest form; a word
// that is no number at all (not finite) becomes null.
nlohmann::ordered_json JsonNumber(const std::string& text) {
  auto number = nlohmann::ordered_json::parse(text, nullptr, false);
  return number.is_discarded() ? nlohmann::ordered_json() : number;
}

std::string JsonListing(const ParamBlock& block) {
  auto words = nlohmann::ordered_json::array();
  for (int index = 0; index < ParamBlockWords; ++index) {
    words.push_back({{"word", index + 1},
                     {"meaning", Meanings()[index]},
                     {"bits", BitsText(block[index])},
                     {"value", JsonNumber(ValueText(index, block[index]))}});
  }
  return words.dump() + '\n';
}

}  // namespace

std::string BlockListing(const ParamBlock& block, BlockFormat format) {
  switch (format) {
    case BlockFormat::Csv: return CsvListing(block);
    case BlockFormat::Json: return JsonListing(block);
    case BlockFormat::Text: break;
  }
  return TextListing(block);
}

}  // namespace varnholt::cli
