// SPDX-License-Identifier: GPL-3.0-or-later
// The program's parameter block read by the board: every cell of both ear
// tables reaches the engine setting of its own ear, row and band.
#include <gtest/gtest.h>

#include <string>

#include "board/engine/engine_parameters.h"
#include "dsp/param_block.h"

namespace varnholt {
namespace {

struct Placement {
  Ear ear;
  Row row;
  std::array<double, BandCount> board::EarParameters::*setting;
  int firstLevel;  // band b holds firstLevel + b dB
};

TEST(ParameterWords, EveryCellLandsInItsEarRowAndBandOnTheBoard) {
  constexpr std::int32_t kneeCalibration = 5;
  const Placement placements[] = {
      {Ear::Left, HighGainRow, &board::EarParameters::high, 0},
      {Ear::Left, LowGainRow, &board::EarParameters::low, 17},
      {Ear::Right, HighGainRow, &board::EarParameters::high, 34},
      {Ear::Right, LowGainRow, &board::EarParameters::low, 51},
      {Ear::Left, KneeRow, &board::EarParameters::knee, 68},
      {Ear::Right, KneeRow, &board::EarParameters::knee, 85},
  };
  EarTable left, right;
  for (const Placement& p : placements) {
    EarTable& table = p.ear == Ear::Left ? left : right;
    for (int band = 1; band <= BandCount; ++band) table.SetCell(band, p.row, std::to_string(p.firstLevel + band));
  }

  const auto read = board::EngineParameters::FromWords(BuildParamBlock(left, right, "7", "-9", kneeCalibration));

  for (const Placement& p : placements) {
    const auto& setting = read.ears[p.ear == Ear::Left ? 0 : 1].*p.setting;
    const int calibration = p.row == KneeRow ? kneeCalibration : 0;
    for (int band = 1; band <= BandCount; ++band) {
      EXPECT_EQ(setting[band - 1], LevelFactor(p.firstLevel + band + calibration))
          << (p.ear == Ear::Left ? "left" : "right") << " row " << p.row << " band " << band;
    }
  }
  EXPECT_EQ(read.attackBlocks, 7);
  EXPECT_EQ(read.releaseBlocks, -9);
}

}  // namespace
}  // namespace varnholt
