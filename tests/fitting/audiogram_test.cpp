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
      {"freq,left,right\n", "a.csv:1: expected the header"},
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
      {"frequency,left,right\n500,,\n", "a.csv:2: no threshold for either ear"},
      {"frequency,left,right\n500,10,20\n1000,15,\n500,30,\n", "a.csv:4: 500 Hz is given twice for the left ear"},
      {"frequency,left,right\n500,,20\n", "a.csv: no threshold for the left ear"},
      {"frequency,left,right\n500,20,\n", "a.csv: no threshold for the right ear"},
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
