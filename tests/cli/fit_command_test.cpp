// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt fit: the file it writes, read back by `block`; bad audiograms and
// command lines leave no file.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "protocol/dsp_protocol.h"
#include "tests/cli/program_run.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::cli::test {
namespace {

using test_support::FileBytes;
using test_support::TemporaryFolder;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class FitCommand : public ::testing::Test {
 protected:
  TemporaryFolder folder_;
};

TEST_F(FitCommand, WritesAFittingWhoseBlockCarriesTheRulesRows) {
  // 40 dB HL everywhere: FIG6 asks for G40 20, G65 12, G95 0, so L-Gain 20,
  // H-Gain 0 and TK Output 77 in every band.
  const auto audiogram = folder_.Write("flat.csv", "frequency,left,right\n1000,40,40\n");
  const auto out = folder_ / "flat.HAC";
  const ProgramRun fit = RunVarnholt({"fit", audiogram.string(), "-o", out.string(), "--attack", "2", "--release", "9"});
  ASSERT_EQ(fit.status, 0) << fit.err;
  EXPECT_EQ(fit.out, "");
  EXPECT_EQ(fit.err, "");

  const ProgramRun block = RunVarnholt({"block", out.string()});
  ASSERT_EQ(block.status, 0) << block.err;
  const std::vector<std::string> words = Lines(block.out);
  ASSERT_EQ(words.size(), static_cast<std::size_t>(ParamBlockWords));
  for (int band = 0; band < BandCount; ++band) {
    SCOPED_TRACE(band + 1);
    EXPECT_NE(words[GainWord(Ear::Left, GainRow::High, band)].find("0x3F800000"), std::string::npos);  // 0 dB
    EXPECT_NE(words[GainWord(Ear::Left, GainRow::Low, band)].find("0x41200000"), std::string::npos);   // 20 dB
    EXPECT_NE(words[GainWord(Ear::Right, GainRow::Low, band)].find("0x41200000"), std::string::npos);  // 20 dB
    EXPECT_NE(words[KneeWord(Ear::Left, band)].find("0x4E28C995"), std::string::npos);  // 77 + 100 dB
  }
  EXPECT_EQ(words[AttackWord].substr(words[AttackWord].size() - 2), " 2");
  EXPECT_EQ(words[ReleaseWord].substr(words[ReleaseWord].size() - 2), " 9");
}

TEST_F(FitCommand, NumbersOutOfRangeAreUsageErrorsNamingTheRange) {
  const auto audiogram = folder_.Write("flat.csv", "frequency,left,right\n1000,40,40\n");
  const auto out = folder_ / "flat.HAC";
  for (const std::string attack : {"99999999999", "18446744073709551617", "-1"}) {
    const ProgramRun fit = RunVarnholt({"fit", audiogram.string(), "-o", out.string(), "--attack", attack});
    EXPECT_EQ(fit.status, 2) << attack;
    EXPECT_NE(fit.err.find("varnholt: --attack takes 0 to 2147483647 blocks, not '" + attack + "'"), std::string::npos)
        << fit.err;
  }
  EXPECT_FALSE(std::filesystem::exists(out));
  ASSERT_EQ(RunVarnholt({"fit", audiogram.string(), "-o", out.string()}).status, 0);
  const ProgramRun block = RunVarnholt({"block", out.string(), "--calibration", "4294967396"});
  EXPECT_EQ(block.status, 2);
  EXPECT_NE(block.err.find("--calibration takes -2147483648 to 2147483647 dB, not '4294967396'"), std::string::npos)
      << block.err;
}

TEST_F(FitCommand, ThresholdListsGiveTheSameFileAsTheCsv) {
  const auto audiogram = folder_.Write("a.csv", "frequency,left,right\n500,20,\n2000,55,30\n4000,,65\n");
  const auto fromFile = folder_ / "file.HAC", fromLists = folder_ / "lists.HAC";
  ASSERT_EQ(RunVarnholt({"fit", audiogram.string(), "-o", fromFile.string(), "--rule", "nal-r"}).status, 0);
  ASSERT_EQ(RunVarnholt({"fit", "--left", "2000:55,500:20", "--right", "2000:30,4000:65", "-o", fromLists.string(),
                         "--rule", "nal-r"})
                .status,
            0);
  EXPECT_EQ(FileBytes(fromFile), FileBytes(fromLists));
}

TEST_F(FitCommand, WarnsOncePerBandAndEarWhoseTargetsTheBoardCannotReach) {
  // 80 dB HL in the right ear only: G40 50 and G65 41 are out of reach.
  const auto audiogram = folder_.Write("a.csv", "frequency,left,right\n1000,30,80\n");
  const ProgramRun run = RunVarnholt({"fit", audiogram.string(), "-o", (folder_ / "x.HAC").string()});
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> warnings = Lines(run.err);
  ASSERT_EQ(warnings.size(), 16u) << run.err;
  EXPECT_EQ(warnings[0],
            "varnholt: warning: right ear, band 1 (750 Hz): the board cannot reach G40 50.0 dB (gets 40.0), "
            "G65 41.0 dB (gets 40.0)");
}

// One ear's thresholds fit that ear; the other passes sound unchanged, and
// stderr says so. Measured UCLs set Max Output, and the match names the
// targets beyond the board instead of calling them matched.
TEST_F(FitCommand, OneEarIsFittedAndTheOtherLeftUnaided) {
  const auto audiogram = folder_.Write("a.csv", "frequency,right,right_ucl,right_bc\n500,30,95,25\n2000,75,100,NR 70\n");
  const auto out = folder_ / "one.HAC";
  const ProgramRun fit = RunVarnholt({"fit", audiogram.string(), "-o", out.string(), "--match"});
  ASSERT_EQ(fit.status, 0) << fit.err;
  EXPECT_EQ(fit.err,
            "varnholt: warning: the left ear has no thresholds and is left unaided (0 dB gain: sound passes "
            "unchanged)\n");
  const std::vector<std::string> lines = Lines(fit.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("Not all fig6 targets are within the board: right ear: ", 0), 0u) << fit.out;
  const ProgramRun block = RunVarnholt({"block", out.string()});
  ASSERT_EQ(block.status, 0) << block.err;
  const std::vector<std::string> words = Lines(block.out);
  for (int band = 0; band < BandCount; ++band) {
    EXPECT_NE(words[GainWord(Ear::Left, GainRow::High, band)].find("0x3F800000"), std::string::npos);  // 0 dB
    EXPECT_NE(words[GainWord(Ear::Left, GainRow::Low, band)].find("0x3F800000"), std::string::npos);
  }
  const ProgramRun lists = RunVarnholt({"fit", "--left", "1000:30", "-o", (folder_ / "l.HAC").string()});
  EXPECT_EQ(lists.status, 0);
  EXPECT_NE(lists.err.find("the right ear has no thresholds"), std::string::npos) << lists.err;
}

TEST_F(FitCommand, BadAudiogramsNameTheLineAndWriteNothing) {
  const struct {
    const char* csv;
    const char* error;
  } cases[] = {
      {"frequency;left;right\n1000;30;30\n",
       "a.csv:1: unknown column \"frequency;left;right\"; the columns are frequency,left,right (and left_bc, "
       "right_bc, left_ucl, right_ucl)"},
      {"frequency,left,right,left_bc,LEFT_BC\n", "a.csv:1: column \"LEFT_BC\" is given twice"},
      {"frequency,left,right,left_ucl\n1000,30,30,20\n",
       "a.csv:2: the left UCL 20 dB HL is not above the threshold 30 dB HL"},
      {"frequency,left,right\n# fine\n1000,30,30\n2000,30,abc\n", "a.csv:4: threshold \"abc\" is not a number"},
      {"frequency,left,right\n1000,30,121\n", "a.csv:2: threshold 121 is outside -10 to 120 dB HL"},
      {"frequency,left,right\n20000,30,30\n", "a.csv:2: frequency 20000 is outside 125 to 16000 Hz"},
      {"frequency,left,right\n1000,30\n", "a.csv:2: expected 3 cells as in the header, found 2"},
      {"frequency,left,right\n1000,,\n", "a.csv:2: no value for either ear"},
  };
  const auto out = folder_ / "out.HAC";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.csv);
    const auto audiogram = folder_.Write("a.csv", c.csv);
    const ProgramRun run = RunVarnholt({"fit", audiogram.string(), "-o", out.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "varnholt: " + (folder_ / "").string() + c.error + "\n");
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"a.csv"});
  }
}

TEST_F(FitCommand, WrongCommandLinesAndUnwritableTargetsLeaveNoFile) {
  const auto audiogram = folder_.Write("a.csv", "frequency,left,right\n1000,30,30\n").string();
  const auto out = (folder_ / "out.HAC").string();
  const std::vector<std::string> usage[] = {
      {"fit", audiogram},
      {"fit", "-o", out},
      {"fit", audiogram, "--left", "1000:30", "--right", "1000:30", "-o", out},
      {"fit", audiogram, "-o", out, "--rule", "fig7"},
      {"fit", audiogram, "-o", out, "--attack", "-1"},
      {"fit", audiogram, "-o", out, "--release", "5x"},
      {"fit", "--left", "1000", "--right", "1000:30", "-o", out},
  };
  for (const auto& arguments : usage) {
    const ProgramRun run = RunVarnholt(arguments);
    EXPECT_EQ(run.status, 2) << arguments.back();
    EXPECT_NE(run.err.find("varnholt"), std::string::npos);
  }
  const ProgramRun missing = RunVarnholt({"fit", (folder_ / "none.csv").string(), "-o", out});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "varnholt: " + (folder_ / "none.csv").string() + ": No such file or directory\n");
  const ProgramRun noFolder = RunVarnholt({"fit", audiogram, "-o", (folder_ / "no" / "out.HAC").string()});
  EXPECT_EQ(noFolder.status, 1);
  EXPECT_EQ(noFolder.err.rfind("varnholt: " + (folder_ / "no" / "out.HAC").string() + ": ", 0), 0u) << noFolder.err;
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"a.csv"});
}

}  // namespace
}  // namespace varnholt::cli::test
