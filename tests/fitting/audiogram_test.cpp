// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/audiogram.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "errors/operation_error.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::fitting {
namespace {

using test_support::TemporaryFolder;

TEST(AudiogramCsv, ReadsCommentsEmptyCellsAndUnsortedRows) {
  const Audiogram audiogram = ParseAudiogramCsv(
      "# measured 2026-12-01\r\n"
      " Frequency , Left , Right \r\n"
      "\r\n"
      "4000,60,   # right not tested\r\n"
      "500,20.5,15\r\n"
      "1000,,25\n"
      "8000,75,80",
      "a.csv");
  ASSERT_EQ(audiogram.left.size(), 3u);
  EXPECT_EQ(audiogram.left[0].frequencyHz, 500);
  EXPECT_EQ(audiogram.left[0].thresholdDbHl, 20.5);
  EXPECT_EQ(audiogram.left[1].frequencyHz, 4000);
  EXPECT_EQ(audiogram.left[2].thresholdDbHl, 75);
  ASSERT_EQ(audiogram.right.size(), 3u);
  EXPECT_EQ(audiogram.right[1].frequencyHz, 1000);
  EXPECT_EQ(audiogram.right[1].thresholdDbHl, 25);
}

TEST(AudiogramCsv, SkipsASpreadsheetsByteOrderMark) {
  EXPECT_EQ(ParseAudiogramCsv("\xEF\xBB\xBF" "frequency,left,right\n1000,30,40\n", "a.csv").left.size(), 1u);
}

TEST(AudiogramCsv, RefusesBadInputNamingTheLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "a.csv: empty"},
      {"# nothing\n", "a.csv: empty"},
      {"freq,left,right\n", "a.csv:1: unknown column \"freq\"; the columns are frequency,left,right"},
      {"left,right\n", "a.csv:1: expected the header frequency,left,right"},
      {"frequency,left_ucl,right_bc\n", "a.csv:1: expected the header"},
      {"frequency,left,right,left\n", "a.csv:1: column \"left\" is given twice"},
      {"frequency,right,FREQUENCY\n", "a.csv:1: column \"FREQUENCY\" is given twice"},
      {"frequency,left,right,left_ucl\n500,10,20\n", "a.csv:2: expected 4 cells as in the header, found 3"},
      {"frequency,left,left_ucl\n500,30,nr\n", "a.csv:2: UCL \"nr\" is not a number"},
      {"frequency,left,left_ucl\n500,30,30\n", "a.csv:2: the left UCL 30 dB HL is not above the threshold 30"},
      {"frequency,left,left_bc\n500,30,NR 130\n", "a.csv:2: bone-conduction threshold 130 is outside -10 to 120"},
      {"frequency,left,right\n500,NR x,20\n", "a.csv:2: threshold \"x\" is not a number"},
      {"frequency,left,right\n500,3\x1b[2J0,20\n", "a.csv:2: threshold \"3\\x1b[2J0\" is not a number"},
      {"frequency,left,right\n500,10\n", "a.csv:2: expected 3 cells"},
      {"frequency,left,right\n500,10,20,30\n", "a.csv:2: expected 3 cells"},
      {"frequency,left,right\n\n500,ten,20\n", "a.csv:3: threshold \"ten\" is not a number"},
      {"frequency,left,right\n500,10 dB,20\n", "a.csv:2: threshold \"10 dB\" is not a number"},
      {"frequency,left,right\n500,nan,20\n", "a.csv:2: threshold \"nan\" is not a number"},
      {"frequency,left,right\n500,121,20\n", "a.csv:2: threshold 121 is outside -10 to 120 dB HL"},
      {"frequency,left,right\n500,-10.5,20\n", "a.csv:2: threshold -10.5 is outside"},
      {"frequency,left,right\n100,10,20\n", "a.csv:2: frequency 100 is outside 125 to 16000 Hz"},
      {"frequency,left,right\n16001,10,20\n", "a.csv:2: frequency 16001 is outside"},
      {"frequency,left,right\n,10,20\n", "a.csv:2: frequency \"\" is not a number"},
      {"frequency,left,right\n500,,\n", "a.csv:2: no value for either ear"},
      {"frequency,left,right\n500,10,20\n1000,15,\n500,30,\n", "a.csv:4: 500 Hz is given twice for the left ear"},
      {"frequency,left,right,left_ucl\n500,,,100\n", "a.csv: no threshold for either ear"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseAudiogramCsv(c.text, "a.csv");
      ADD_FAILURE() << "accepted";
    } catch (const AudiogramError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
    }
  }
}

// A NUL in a cell is escaped like other control characters, so the message
// goes on past it to the end.
TEST(AudiogramCsv, ANulByteInACellDoesNotCutTheMessageShort) {
  using namespace std::string_literals;
  try {
    ParseAudiogramCsv("frequency,left,right\n500,\"30\0x\",20\n"s, "a.csv");
    ADD_FAILURE() << "accepted";
  } catch (const AudiogramError& error) {
    EXPECT_EQ(std::string(error.what()), "a.csv:2: threshold \"\"30\\x00x\"\" is not a number");
  }
}

// Columns in any order, with bone conduction, UCLs and no response; an ear
// with no air threshold is left out of the fitting, not refused.
TEST(AudiogramCsv, ReadsBoneUclAndNoResponseColumnsInAnyOrder) {
  const Audiogram audiogram = ParseAudiogramCsv(
      "Right_UCL,frequency,right,right_bc,left_bc\n"
      "100,500,30,25,\n"
      ",2000,nr,NR 60,10\n"
      "105,4000,70,,\n"
      ",6000,NR 95,,\n",
      "a.csv");
  EXPECT_FALSE(audiogram.Aided(Ear::Left));
  EXPECT_TRUE(audiogram.Aided(Ear::Right));
  ASSERT_EQ(audiogram.right.size(), 4u);
  EXPECT_FALSE(audiogram.right[0].noResponse);
  EXPECT_TRUE(audiogram.right[1].noResponse);
  EXPECT_EQ(audiogram.right[1].thresholdDbHl, HighestThresholdDbHl);
  EXPECT_TRUE(audiogram.right[3].noResponse);
  EXPECT_EQ(audiogram.right[3].thresholdDbHl, 95);
  ASSERT_EQ(audiogram.rightBone.size(), 2u);
  EXPECT_EQ(audiogram.rightBone[1].thresholdDbHl, 60);
  EXPECT_TRUE(audiogram.rightBone[1].noResponse);
  ASSERT_EQ(audiogram.leftBone.size(), 1u);
  EXPECT_EQ(audiogram.leftBone[0].frequencyHz, 2000);
  ASSERT_EQ(audiogram.rightUcl.size(), 2u);
  EXPECT_EQ(audiogram.rightUcl[1].thresholdDbHl, 105);
  EXPECT_TRUE(audiogram.leftUcl.empty());
}

TEST(EarThresholdList, ReadsPairsAndRefusesBadOnes) {
  const EarThresholds ear = ParseEarThresholds("4000:60, 500:20,1000:35", "--left");
  ASSERT_EQ(ear.size(), 3u);
  EXPECT_EQ(ear[0].frequencyHz, 500);
  EXPECT_EQ(ear[2].thresholdDbHl, 60);
  for (const char* bad : {"", "500", "500:", ":20", "500:20,", "500:20,500:30", "50:20", "500:130"}) {
    EXPECT_THROW(ParseEarThresholds(bad, "--left"), AudiogramError) << bad;
  }
}

TEST(AudiogramFile, IsBoundedAndOnlyARegularFile) {
  TemporaryFolder folder;
  const auto good = folder.Write("good.csv", "frequency,left,right\n1000,30,40\n");
  EXPECT_EQ(ReadAudiogramFile(good).right.at(0).thresholdDbHl, 40);

  std::string large = "frequency,left,right\n1000,30,40\n";
  large.resize(MaxAudiogramBytes + 1, '\n');
  EXPECT_THROW(ReadAudiogramFile(folder.Write("large.csv", large)), AudiogramError);
  large.resize(MaxAudiogramBytes);
  EXPECT_NO_THROW(ReadAudiogramFile(folder.Write("limit.csv", large)));

  // A pipe with no writer would block an ordinary open for ever.
  const auto fifo = folder / "fifo.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THROW(ReadAudiogramFile(fifo), OperationError);
  EXPECT_THROW(ReadAudiogramFile(folder.path()), OperationError);
  EXPECT_THROW(ReadAudiogramFile(folder / "missing.csv"), OperationError);
}

}  // namespace
}  // namespace varnholt::fitting
