// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/cli/hac_fixture.h"

#include <fstream>

#include "config/hac_writer.h"
#include "tables/ear_table.h"

namespace varnholt::cli::test {

// The edits' start texts; every cell empty.
HacFixture::HacFixture() : configuration_{.cells = {}, .attack = "1", .release = "5", .kneeCalibration = "100"} {}

HacFixture& HacFixture::Set(Side side, int band, int row, const std::string& text) {
  if (side != Side::Right) configuration_.cells[HacLineOf(false, band, row)] = text;
  if (side != Side::Left) configuration_.cells[HacLineOf(true, band, row)] = text;
  return *this;
}

HacFixture& HacFixture::SetAllBands(Side side, int row, const std::string& text) {
  for (int band = 1; band <= BandCount; ++band) Set(side, band, row, text);
  return *this;
}

HacFixture& HacFixture::Calibration(const std::string& text) {
  configuration_.kneeCalibration = text;
  return *this;
}

HacFixture& HacFixture::Times(const std::string& attack, const std::string& release) {
  configuration_.attack = attack;
  configuration_.release = release;
  return *this;
}

void HacFixture::Write(const std::filesystem::path& path) const {
  std::ofstream out(path, std::ios::binary);
  WriteConfiguration(out, configuration_);
}

HacFixture EveryBand(const std::string& highGain, const std::string& knee, const std::string& lowGain) {
  HacFixture fitting;
  fitting.SetAllBands(Side::Both, MaxOutputRow, "120")
      .SetAllBands(Side::Both, HighGainRow, highGain)
      .SetAllBands(Side::Both, KneeRow, knee)
      .SetAllBands(Side::Both, LowGainRow, lowGain);
  return fitting;
}

}  // namespace varnholt::cli::test
