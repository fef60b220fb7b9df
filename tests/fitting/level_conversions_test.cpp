// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/level_conversions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace varnholt::fitting {
namespace {

// The occluded-ear-simulator RETSPLs of ISO 389-2 at the table's frequencies,
// between them over log frequency, and the end values beyond.
TEST(LevelConversions, HearingLevelReachesTheEardrumByTheInsertEarphonesEarSimulatorRetspl) {
  const struct {
    double hz;
    double dbHl;
    double eardrumDbSpl;
  } cases[] = {
      {125, 0, 28.0},   {250, 10, 27.5},   {500, 20, 29.5},  {1000, 0, 5.5},      {1000, 100, 105.5},
      {2000, 0, 11.5},  {3000, 50, 63.0},  {4000, 0, 15.0},  {6000, 0, 16.0},     {8000, 0, 15.5},
      {100, 0, 28.0},   {12000, 40, 55.5}, {std::sqrt(1000.0 * 1500.0), 0, 7.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hz);
    EXPECT_NEAR(HlToEardrumDbSpl(c.hz, c.dbHl), c.eardrumDbSpl, 1e-9);
    EXPECT_NEAR(EardrumDbSplToHl(c.hz, c.eardrumDbSpl), c.dbHl, 1e-9);
  }
  for (const LevelConversionPoint& point : LevelConversions) {
    EXPECT_NEAR(EardrumCorrectionDb(point.frequencyHz), point.retsplDbSpl + point.recdDb, 1e-9);
  }
}

}  // namespace
}  // namespace varnholt::fitting
