// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "config/hac_reader.h"
#include "config/hac_writer.h"

namespace varnholt {
namespace {

std::string Written(const Configuration& configuration) {
  std::ostringstream out;
  WriteConfiguration(out, configuration);
  return out.str();
}

Configuration ReadBack(const Configuration& configuration) {
  std::istringstream in(Written(configuration));
  return ReadConfiguration(in);
}

void ExpectSame(const Configuration& actual, const Configuration& expected) {
  for (int line = 0; line < HacCellLines; ++line) EXPECT_EQ(actual.cells[line], expected.cells[line]) << line;
  EXPECT_EQ(actual.attack, expected.attack);
  EXPECT_EQ(actual.release, expected.release);
  EXPECT_EQ(actual.kneeCalibration, expected.kneeCalibration);
}

TEST(WriteConfiguration, WritesTheExampleByteForByte) {
  EarTable left, right;
  const char* band1[] = {"100", "20", "1.25", "60", "30", "1.00"};
  for (int row = 1; row <= 6; ++row) right.SetCell(1, row, band1[row - 1]);
  std::string expected = "100\r\n\r\n20\r\n\r\n1.25\r\n\r\n60\r\n\r\n30\r\n\r\n1.00\r\n\r\n";
  for (int line = 13; line <= 192; ++line) expected += "\r\n";
  expected += "1\r\n5\r\n100\r\n";

  EXPECT_EQ(Written(CaptureConfiguration(left, right, "1", "5", "100")), expected);
}

TEST(WriteConfiguration, WritesTextsUntrimmedAndInWindows1252) {
  Configuration configuration;
  configuration.cells[0] = "  7 ";
  configuration.cells[1] = "\xE2\x82\xAC\xC3\xA4";          // euro sign, a umlaut
  configuration.cells[2] = "\xE6\x97\xA5\xE6\x9C\xAC" "1";  // two CJK characters the code page lacks
  configuration.cells[3] = std::string(25, 'z');
  const std::string file = Written(configuration);
  EXPECT_EQ(file.substr(0, 15), "  7 \r\n\x80\xE4\r\n??1\r\n");
  EXPECT_EQ(file.substr(15, 27), std::string(25, 'z') + "\r\n");
  EXPECT_EQ(file.size(), 15 + 27 + 191u * 2);
}

TEST(ConfigurationRoundTrip, RestoresEveryTextOfUpToTwentyCharacters) {
  Configuration configuration;
  for (int line = 0; line < HacCellLines; ++line) configuration.cells[line] = "cell " + std::to_string(line);
  configuration.cells[5] = "NA";
  configuration.cells[6] = "-12345678901234567.8";                    // 20 characters
  configuration.cells[7] = "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xE2\x82\xAC"
                           "\xE2\x80\xA6\xE2\x80\xB0\xC5\x92\xC5\x93\xC5\xA0\xC5\xA1\xC5\xBD"
                           "\xC5\xBE\xC5\xB8\xC6\x92\xCB\x9C\xE2\x84\xA2";  // 20 code-page characters, 44 UTF-8 bytes
  configuration.cells[8] = "";
  configuration.cells[9] = "a \t b";
  configuration.attack = "12";
  configuration.release = "";
  configuration.kneeCalibration = "-3x";
  ExpectSame(ReadBack(configuration), configuration);
}

TEST(ConfigurationRoundTrip, LosesWhatTheReaderDoesNotKeep) {
  const Configuration configuration{
      .cells = {"ABCDEFGHIJKLMNOPQRSTUVWXY", "\xE6\x97\xA5"}, .attack = "   4", .release = "", .kneeCalibration = "90\t "};
  const Configuration expected{
      .cells = {"ABCDEFGHIJKLMNOPQRST", "?"}, .attack = "4", .release = "", .kneeCalibration = "90"};
  ExpectSame(ReadBack(configuration), expected);
}

}  // namespace
}  // namespace varnholt
