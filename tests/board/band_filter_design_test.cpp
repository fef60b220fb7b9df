// SPDX-License-Identifier: GPL-3.0-or-later
// The band filter's design over its two sizes: the short design where the
// rule takes it is within 0.01 dB of the full one in every band, shapes
// beyond the rule's bounds take the full design (where the short one would
// be off), and all-equal gains stay a single tap with no delay.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "board/engine/band_filter_design.h"
#include "tests/board/board_test_support.h"

namespace varnholt::board {
namespace {

using Gains = std::array<BandFilterDesign::BandGains, 2>;
using Taps = std::array<BandFilterDesign::Taps, 2>;
using DbShape = std::array<double, BandCount>;

struct Shape {
  std::string name;
  DbShape leftDb, rightDb;
};

BandFilterDesign::BandGains GainsOf(const DbShape& db) {
  BandFilterDesign::BandGains g{};
  for (int band = 0; band < BandCount; ++band) g[band] = testing::Factor(db[band]);
  return g;
}

DbShape Flat(double db) {
  DbShape s;
  s.fill(db);
  return s;
}

// The filter's power response over each band's frequencies (those of its
// bins, half a bin either side), in dB: what a band of noise through it
// reads.
std::array<double, BandCount> BandResponsesDb(const BandFilterDesign::Taps& taps) {
  constexpr int Grid = 16 * FrameSize;  // 16 points a bin
  std::array<double, BandCount> db{};
  for (int band = 0; band < BandCount; ++band) {
    const int first = (BinsPerBand * band * 16) + 8, end = first + BinsPerBand * 16;
    double power = 0.0;
    for (int k = first; k < end; ++k) {
      std::complex<double> sum = 0.0;
      // taps[FilterTaps - 1] weighs the newest sample: delay 0.
      for (int n = 0; n < FilterTaps; ++n) sum += double(taps[FilterTaps - 1 - n]) * std::polar(1.0, -2.0 * std::numbers::pi * k * n / Grid);
      power += std::norm(sum);
    }
    db[band] = 10.0 * std::log10(power / (end - first));
  }
  return db;
}

// The largest difference in dB between the two designs' band responses, over both ears.
double LargestBandDifferenceDb(const Taps& a, const Taps& b) {
  double largest = 0.0;
  for (int e = 0; e < 2; ++e) {
    const auto da = BandResponsesDb(a[e]), db = BandResponsesDb(b[e]);
    for (int band = 0; band < BandCount; ++band) largest = std::max(largest, std::abs(da[band] - db[band]));
  }
  return largest;
}

// Random walks of steps up to `stepDb`, brought within `spreadDb` of their largest gain.
DbShape Walk(std::mt19937& random, double stepDb, double spreadDb) {
  std::uniform_real_distribution<double> step(-stepDb, stepDb);
  DbShape s{};
  for (int band = 1; band < BandCount; ++band) s[band] = s[band - 1] + step(random);
  const double top = *std::max_element(s.begin(), s.end());
  for (double& v : s) v = std::max(v, top - spreadDb);
  return s;
}

TEST(BandFilterDesign, ShortDesignIsWithinAHundredthOfADecibelOfTheFullInEveryBand) {
  // Just within the bounds (the rule compares the gains as floats).
  const double step = ShortDesignStepDb - 0.01, spread = ShortDesignSpreadDb - 0.01;
  std::vector<Shape> shapes = {
      {"sloping down by whole steps to the spread", {}, {}},
      {"a band a step under its neighbours", Flat(0.0), Flat(0.0)},
      {"bands in turn a step apart", {}, {}},
      {"a band a step over its neighbours, the other ear flat", Flat(-step), Flat(6.0)},
      // Found by searching for the largest difference within the bounds.
      {"searched", {-1.2, -5.4, -8.0, -13.5, -4.3, 5.7, -2.9, 4.1, -5.4, 3.2, -3.8, 4.1, -4.3, -12.0, -5.5, 0.2},
       {-3.6, -9.4, -2.3, 7.6, -1.5, 8.4, -1.3, 4.4, -3.8, 4.6, -5.0, 1.8, 7.8, 0.1, -5.0, -9.8}},
  };
  for (int band = 0; band < BandCount; ++band) {
    shapes[0].leftDb[band] = shapes[0].rightDb[band] = -std::min(step * band, spread);
    shapes[2].leftDb[band] = shapes[2].rightDb[band] = band % 2 == 0 ? 0.0 : -step;
  }
  shapes[1].leftDb[7] = shapes[1].rightDb[9] = -step;
  shapes[3].leftDb[12] = 0.0;
  std::mt19937 random(5);
  for (int i = 0; i < 20; ++i) shapes.push_back({"walk " + std::to_string(i), Walk(random, step, spread), Walk(random, step, spread)});

  BandFilterDesign design;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const Gains gains{GainsOf(shape.leftDb), GainsOf(shape.rightDb)};
    ASSERT_EQ(DesignPointsFor(gains), ShortDesignPoints);
    Taps chosen{}, full{};
    design.Design(gains, chosen);
    design.DesignOver(FullDesignPoints, gains, full);
    EXPECT_LE(LargestBandDifferenceDb(chosen, full), 0.01);
  }
}

TEST(BandFilterDesign, SteepOrWideGainsTakeTheFullDesign) {
  struct Steep {
    Shape shape;
    double shortOffDb;  // how far the short design's band responses would be off, at least
  };
  std::vector<Steep> cases = {
      {{"a band 20 dB under its neighbours, as the output limiter holds one", Flat(0.0), Flat(0.0)}, 0.03},
      {{"a band 40 dB under its neighbours", Flat(0.0), Flat(0.0)}, 0.1},
      {{"one step just over the bound", Flat(0.0), Flat(0.0)}, 0.0},
      {{"gentle steps spread just over the bound", {}, Flat(0.0)}, 0.0},
      {{"a silent band", Flat(0.0), Flat(0.0)}, 0.0},
  };
  cases[0].shape.leftDb[7] = -20.0;
  cases[1].shape.rightDb[3] = -40.0;
  for (int band = 8; band < BandCount; ++band) cases[2].shape.leftDb[band] = -(ShortDesignStepDb + 0.1);
  for (int band = 0; band < BandCount; ++band) cases[3].shape.leftDb[band] = -(ShortDesignSpreadDb + 0.1) * band / 15;
  cases[4].shape.rightDb[15] = -INFINITY;

  BandFilterDesign design;
  for (const Steep& c : cases) {
    SCOPED_TRACE(c.shape.name);
    const Gains gains{GainsOf(c.shape.leftDb), GainsOf(c.shape.rightDb)};
    EXPECT_EQ(DesignPointsFor(gains), FullDesignPoints);
    Taps chosen{}, full{}, cheap{};
    design.Design(gains, chosen);
    design.DesignOver(FullDesignPoints, gains, full);
    EXPECT_EQ(chosen, full);
    if (c.shortOffDb > 0.0) {
      design.DesignOver(ShortDesignPoints, gains, cheap);
      EXPECT_GT(LargestBandDifferenceDb(cheap, full), c.shortOffDb);
    }
  }
}

TEST(BandFilterDesign, AllEqualGainsAreTheirGainAloneWithNoDelay) {
  BandFilterDesign design;
  DbShape shaped = Flat(0.0);
  shaped[4] = -6.0;
  const struct {
    const char* name;
    Gains gains;
    std::array<bool, 2> equal;
  } cases[] = {
      {"both ears", {GainsOf(Flat(12.0)), GainsOf(Flat(-3.0))}, {true, true}},
      {"the left ear, the right shaped", {GainsOf(Flat(7.0)), GainsOf(shaped)}, {true, false}},
      {"the right ear silent, the left shaped", {GainsOf(shaped), GainsOf(Flat(-INFINITY))}, {false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const int points : {ShortDesignPoints, FullDesignPoints}) {
      Taps taps{};
      taps[0].fill(1.0f);
      taps[1].fill(1.0f);
      design.DesignOver(points, c.gains, taps);
      for (int e = 0; e < 2; ++e) {
        if (!c.equal[e]) continue;
        BandFilterDesign::Taps single{};
        single[FilterTaps - 1] = c.gains[e][0];
        EXPECT_EQ(taps[e], single) << "ear " << e << " over " << points;
      }
    }
  }
}

}  // namespace
}  // namespace varnholt::board
