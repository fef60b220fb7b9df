// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt verify: band levels of the board's speech through a fitting, with
// and without targets, as tables and CSV.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tables/ear_table.h"
#include "tests/cli/hac_fixture.h"
#include "tests/cli/program_run.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::cli::test {
namespace {

using test_support::TemporaryFolder;

struct CsvRow {
  std::string ear;
  int band = 0;
  int frequencyHz = 0;
  double speech = 0, input = 0, output = 0, gain = 0;
  std::string target;
  double siiUnaided = 0, siiAided = 0;
};

std::vector<CsvRow> ParseCsv(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line,
            "ear,band,frequency_hz,speech_db_spl,input_db_spl,output_db_spl,gain_db,target_gain_db,sii_unaided,"
            "sii_aided");
  std::vector<CsvRow> rows;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::istringstream fields(line + ",");
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    if (cells.size() != 10) {
      ADD_FAILURE() << "row: " << line;
      continue;
    }
    rows.push_back({cells[0], std::stoi(cells[1]), std::stoi(cells[2]), std::stod(cells[3]), std::stod(cells[4]),
                    std::stod(cells[5]), std::stod(cells[6]), cells[7], std::stod(cells[8]), std::stod(cells[9])});
  }
  return rows;
}

class VerifyCommand : public ::testing::Test {
 protected:
  TemporaryFolder folder_;
};

TEST_F(VerifyCommand, AFlatFittingPassesSpeechUnchangedInEveryBandAndLevel) {
  const auto file = folder_ / "flat.HAC";
  HacFixture().SetAllBands(Side::Both, KneeRow, "130").Write(file);
  const ProgramRun run = RunVarnholt({"verify", file.string(), "--csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<CsvRow> rows = ParseCsv(run.out);
  ASSERT_EQ(rows.size(), 2u * 16 * 3);
  EXPECT_EQ(rows[0].ear, "left");
  EXPECT_EQ(rows[0].speech, 55);
  EXPECT_EQ(rows[2].speech, 75);
  EXPECT_EQ(rows[3].band, 2);
  EXPECT_EQ(rows[3].frequencyHz, 1500);
  EXPECT_EQ(rows.back().ear, "right");
  for (const CsvRow& row : rows) {
    EXPECT_NEAR(row.output, row.input, 0.5) << row.ear << " band " << row.band << " at " << row.speech;
    EXPECT_EQ(row.target, "");
  }
  // Each step of the speech level moves every band's input by the same step.
  EXPECT_NEAR(rows[1].input - rows[0].input, 10.0, 0.01);
}

TEST_F(VerifyCommand, ABandCutToSilenceReadsMinusInfinityAtItsOutputOnly) {
  // Gains of -30 dB are sent as 0; the neighbours keep their 0 dB.
  const auto file = folder_ / "cut.HAC";
  HacFixture()
      .SetAllBands(Side::Both, KneeRow, "130")
      .Set(Side::Right, 5, HighGainRow, "-30")
      .Set(Side::Right, 5, LowGainRow, "-30")
      .Write(file);
  const ProgramRun run = RunVarnholt({"verify", file.string(), "--levels", "70", "--csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const CsvRow& row : ParseCsv(run.out)) {
    EXPECT_TRUE(std::isfinite(row.input));
    if (row.ear == "right" && row.band == 5) {
      EXPECT_EQ(row.output, -HUGE_VAL);
    } else {
      EXPECT_NEAR(row.gain, 0.0, 0.01) << row.ear << " band " << row.band;
    }
  }
}

TEST_F(VerifyCommand, ALinearFittingMeetsItsTargetsAtEveryLevel) {
  // NAL-R asks for one gain at all levels; the rows it gives are linear, so
  // the measured gain is the target to within the rows' rounding. UCLs of
  // 115 dB HL leave Max Output room for that gain at 95 dB SPL.
  const auto audiogram = folder_.Write("a.csv",
                                       "frequency,left,right,left_ucl,right_ucl\n500,20,40,115,115\n"
                                       "2000,50,60,115,115\n8000,70,65,115,115\n");
  const auto file = folder_ / "fit.HAC";
  ASSERT_EQ(RunVarnholt({"fit", audiogram.string(), "--rule", "nal-r", "-o", file.string()}).status, 0);
  const ProgramRun run = RunVarnholt({"verify", file.string(), "--audiogram", audiogram.string(), "--rule", "nal-r",
                                      "--levels", "50,80", "--csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<CsvRow> rows = ParseCsv(run.out);
  ASSERT_EQ(rows.size(), 2u * 16 * 2);
  for (const CsvRow& row : rows) {
    ASSERT_NE(row.target, "");
    EXPECT_NEAR(row.gain, std::stod(row.target), 1.0) << row.ear << " band " << row.band << " at " << row.speech;
  }
}

TEST_F(VerifyCommand, PrintsATablePerEarWithTargetsAndDifferences) {
  const auto audiogram = folder_.Write("a.csv", "frequency,left,right\n1000,40,40\n");
  const auto file = folder_ / "fit.HAC";
  ASSERT_EQ(RunVarnholt({"fit", audiogram.string(), "-o", file.string()}).status, 0);
  const ProgramRun run = RunVarnholt({"verify", file.string(), "--audiogram", audiogram.string(), "--levels", "65"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::vector<std::string> table;
  for (std::string line; std::getline(lines, line);) table.push_back(line);
  ASSERT_GE(table.size(), 2u * 20);
  EXPECT_EQ(table[0], "Left ear, fit.HAC, speech-shaped noise, targets by FIG6 (Killion and Fikret-Pasa, 1993)");
  EXPECT_NE(table[1].find("65 dB SPL"), std::string::npos);
  EXPECT_EQ(table[2], "band freq_Hz       in    out   gain target   diff");
  // Band 16: input, output, gain, target, difference; the difference is gain - target.
  std::istringstream band16(table[18]);
  double band, hz, in, out, gain, target, diff;
  ASSERT_TRUE(band16 >> band >> hz >> in >> out >> gain >> target >> diff) << table[18];
  EXPECT_EQ(band, 16);
  EXPECT_EQ(hz, 12000);
  EXPECT_NEAR(out - in, gain, 0.11);
  EXPECT_NEAR(gain - target, diff, 0.11);
  EXPECT_EQ(table[19].rfind("SII unaided/aided  65 dB SPL: ", 0), 0u) << table[19];
  EXPECT_EQ(table[21].rfind("Right ear, fit.HAC", 0), 0u);
}

TEST_F(VerifyCommand, RefusesWrongLinesAndBadAudiograms) {
  const auto file = folder_ / "flat.HAC";
  HacFixture().Write(file);
  const auto bad = folder_.Write("bad.csv", "frequency,left,right\n1000,40,40\n2000,40,400\n");
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string error;
  } cases[] = {
      {{"--rule", "nal-r"}, 2, "varnholt: --rule needs --audiogram\n"},
      {{"--levels", "55,,75"}, 2, "varnholt: --levels takes"},
      {{"--levels", "10"}, 2, "varnholt: --levels takes"},
      {{"--format", "xml"}, 2, "varnholt: --format takes one of text, csv, json, not 'xml'"},
      {{"--csv", "--format", "json"}, 2, "varnholt: --csv and --format json ask for different formats"},
      {{"-o", (folder_ / "x.jpg").string()}, 2, "varnholt: the picture's file name must end in .svg or .png"},
      {{"--audiogram", bad.string()}, 2, "varnholt: " + bad.string() + ":3: threshold 400 is outside"},
      {{"--audiogram", (folder_ / "none.csv").string()}, 1,
       "varnholt: " + (folder_ / "none.csv").string() + ": No such file or directory"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"verify", file.string()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = RunVarnholt(arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments[0];
    EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(RunVarnholt({"verify", (folder_ / "none.HAC").string()}).status, 1);
}

}  // namespace
}  // namespace varnholt::cli::test
