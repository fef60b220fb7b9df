// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt fit --match: the figures it prints are what `verify` measures in
// the file it writes, and the same audiogram gives the same file.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "tests/cli/program_run.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::cli::test {
namespace {

using test_support::FileBytes;
using test_support::TemporaryFolder;

// (ear, speech level) -> RMS difference in dB.
using Figures = std::map<std::pair<std::string, std::string>, double>;

// The "after" column of fit's table, which the match's outcome follows.
Figures MatchedFigures(const std::string& out) {
  Figures figures;
  std::istringstream in(out);
  std::string line;
  std::getline(in, line);  // title
  std::getline(in, line);  // column names
  while (std::getline(in, line) && (line.starts_with("left ") || line.starts_with("right "))) {
    std::istringstream cells(line);
    std::string ear, level, before, after;
    cells >> ear >> level >> before >> after;
    figures[{ear, level}] = std::stod(after);
  }
  return figures;
}

// The RMS over bands 1 to 6 of verify's CSV column gain_db - target_gain_db.
Figures VerifiedFigures(const std::string& csv) {
  std::map<std::pair<std::string, std::string>, std::pair<double, int>> sums;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream cells(line);
    std::string ear, band, hz, level, input, output, gain, target;
    std::getline(cells, ear, ',');
    std::getline(cells, band, ',');
    std::getline(cells, hz, ',');
    std::getline(cells, level, ',');
    std::getline(cells, input, ',');
    std::getline(cells, output, ',');
    std::getline(cells, gain, ',');
    std::getline(cells, target, ',');
    if (std::stoi(band) > 6) continue;
    const double difference = std::stod(gain) - std::stod(target);
    auto& [sum, count] = sums[{ear, level}];
    sum += difference * difference;
    ++count;
  }
  Figures figures;
  for (const auto& [key, sum] : sums) figures[key] = std::sqrt(sum.first / sum.second);
  return figures;
}

TEST(FitMatchCommand, PrintsWhatVerifyMeasuresInTheFileAndRepeatsItself) {
  TemporaryFolder folder;
  const auto audiogram =
      folder.Write("a.csv", "frequency,left,right\n250,15,20\n1000,25,30\n4000,45,55\n8000,55,60\n");
  const auto matched = folder / "matched.HAC", again = folder / "again.HAC", plain = folder / "plain.HAC";
  const ProgramRun fit = RunVarnholt({"fit", audiogram.string(), "-o", matched.string(), "--match"});
  ASSERT_EQ(fit.status, 0) << fit.err;
  const Figures printed = MatchedFigures(fit.out);
  ASSERT_EQ(printed.size(), 6u) << fit.out;
  EXPECT_TRUE(fit.out.ends_with("\nMatched to the fig6 targets\n")) << fit.out;
  EXPECT_EQ(fit.err.find("warning"), std::string::npos) << "the plain fit's warnings do not judge a match";

  const ProgramRun verify =
      RunVarnholt({"verify", matched.string(), "--audiogram", audiogram.string(), "--csv"});
  ASSERT_EQ(verify.status, 0) << verify.err;
  const Figures verified = VerifiedFigures(verify.out);
  for (const auto& [key, value] : printed) {
    SCOPED_TRACE(key.first + " " + key.second);
    ASSERT_TRUE(verified.contains(key));
    EXPECT_NEAR(verified.at(key), value, 0.1);
  }

  ASSERT_EQ(RunVarnholt({"fit", audiogram.string(), "-o", again.string(), "--match"}).status, 0);
  ASSERT_EQ(RunVarnholt({"fit", audiogram.string(), "-o", plain.string()}).status, 0);
  EXPECT_EQ(FileBytes(matched), FileBytes(again));
  EXPECT_NE(FileBytes(matched), FileBytes(plain));
}

}  // namespace
}  // namespace varnholt::cli::test
