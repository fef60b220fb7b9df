// SPDX-License-Identifier: GPL-3.0-or-later
// Builds ".HAC" files for the tests: start-up texts, then the cells a test sets.
#pragma once

#include <filesystem>
#include <string>

#include "config/hac_file.h"

namespace varnholt::cli::test {

enum class Side { Left, Right, Both };

class HacFixture {
 public:
  // All cells empty; attack "1", release "5", knee calibration "100".
  HacFixture();

  HacFixture& Set(Side side, int band, int row, const std::string& text);
  // The same text in one row of every band.
  HacFixture& SetAllBands(Side side, int row, const std::string& text);
  HacFixture& Calibration(const std::string& text);
  HacFixture& Times(const std::string& attack, const std::string& release);

  void Write(const std::filesystem::path& path) const;

 private:
  Configuration configuration_;
};

// Both ears with the same rows in every band: Max Output 120, the given
// H-Gain, knee and L-Gain.
HacFixture EveryBand(const std::string& highGain, const std::string& knee, const std::string& lowGain);

}  // namespace varnholt::cli::test
