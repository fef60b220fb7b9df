#include "dsp/param_block.h"

#include <bit>
#include <cmath>

#include "dsp/operation_error.h"
#include "tables/read_int_text.h"

namespace varnholt {
namespace {

// Below this a gain factor is sent as 0.0.
constexpr double GainFloor = 0.1;
// The smallest magnitude that rounds to infinity in single precision:
// the largest single plus half of its last place.
const long double SingleOverflow = std::ldexp(2.0L - std::ldexp(1.0L, -24), 127);

constexpr int GainWordsPerRow = BandCount;

std::uint32_t GainWord(std::int32_t gainDb) {
  const float factor = LevelFactor(gainDb);
  return static_cast<double>(factor) < GainFloor ? 0u : std::bit_cast<std::uint32_t>(factor);
}

}  // namespace

float LevelFactor(std::int64_t levelDb) {
  const double exponent = static_cast<double>(levelDb) / 20.0;
  const long double factor = std::pow(10.0L, static_cast<long double>(exponent));
  if (!(factor < SingleOverflow)) throw OperationError("Floating point overflow");
  return static_cast<float>(factor);
}

ParamBlock BuildParamBlock(const EarTable& left, const EarTable& right, std::string_view attackText,
                           std::string_view releaseText, std::int32_t kneeCalibration) {
  ParamBlock block{};
  std::size_t word = 0;
  for (const auto* table : {&left, &right}) {
    for (const Row row : {HighGainRow, LowGainRow}) {
      for (int band = 1; band <= GainWordsPerRow; ++band) block[word++] = GainWord(ReadCellInt(*table, band, row));
    }
  }
  for (const auto* table : {&left, &right}) {
    for (int band = 1; band <= BandCount; ++band) {
      const std::int64_t kneeLevel = std::int64_t{ReadCellInt(*table, band, KneeRow)} + kneeCalibration;
      block[word++] = std::bit_cast<std::uint32_t>(LevelFactor(kneeLevel));
    }
  }
  block[word++] = static_cast<std::uint32_t>(ReadIntText(attackText).value);
  block[word++] = static_cast<std::uint32_t>(ReadIntText(releaseText).value);
  return block;
}

}  // namespace varnholt
