// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt block: the 98 words, their meanings, the calibration rule and
// overflow; the CSV and JSON forms and the output file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "tables/ear_table.h"
#include "tests/cli/hac_fixture.h"
#include "tests/cli/program_run.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::cli::test {

using test_support::TemporaryFolder;
namespace {

struct WordLine {
  int number = 0;
  std::string meaning;
  std::string bits;
  std::string value;
};

std::vector<WordLine> ParseListing(const std::string& listing) {
  static const std::regex Line(R"(^ ?(\d+)  (\S.*\S) +0x([0-9A-F]{8})  (\S+)$)");
  std::vector<WordLine> words;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch match;
    EXPECT_TRUE(std::regex_match(line, match, Line)) << "line: '" << line << "'";
    if (!match.empty()) words.push_back({std::stoi(match[1]), match[2], match[3], match[4]});
  }
  return words;
}

class BlockCommand : public ::testing::Test {
 protected:
  std::vector<WordLine> Listing(const HacFixture& fixture, std::vector<std::string> options = {}) {
    const auto file = folder_ / "fitting.HAC";
    fixture.Write(file);
    std::vector<std::string> arguments{"block", file.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProgramRun run = RunVarnholt(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return ParseListing(run.out);
  }

  TemporaryFolder folder_;
};

TEST_F(BlockCommand, StartUpConfigurationGivesUnityGainsHighKneesAndTheEditTimes) {
  const std::vector<WordLine> words = Listing(HacFixture());
  ASSERT_EQ(words.size(), 98u);
  for (int i = 0; i < 98; ++i) ASSERT_EQ(words[i].number, i + 1);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(words[i].bits, "3F800000") << "word " << i + 1;
    EXPECT_EQ(words[i].value, "1") << "word " << i + 1;
  }
  for (int i = 64; i < 96; ++i) {
    EXPECT_EQ(words[i].bits, "47C35000") << "word " << i + 1;
    EXPECT_EQ(words[i].value, "100000") << "word " << i + 1;
  }
  EXPECT_EQ(words[96].bits, "00000001");
  EXPECT_EQ(words[96].value, "1");
  EXPECT_EQ(words[97].bits, "00000005");
  EXPECT_EQ(words[97].value, "5");
}

TEST_F(BlockCommand, EachWordSaysWhatItHolds) {
  const std::vector<WordLine> words = Listing(HacFixture());
  ASSERT_EQ(words.size(), 98u);
  const std::vector<std::pair<int, std::string>> expected = {
      {1, "left H-Gain band 1"},   {3, "left H-Gain band 3"},    {16, "left H-Gain band 16"},
      {17, "left L-Gain band 1"},  {33, "right H-Gain band 1"},  {64, "right L-Gain band 16"},
      {65, "left knee band 1"},    {81, "right knee band 1"},    {96, "right knee band 16"},
      {97, "attack time (blocks)"}, {98, "release time (blocks)"}};
  for (const auto& [number, meaning] : expected) EXPECT_EQ(words[number - 1].meaning, meaning);
}

TEST_F(BlockCommand, GainsAroundTheCutOffAndALowKneeWithCalibrationZero) {
  HacFixture fixture;
  fixture.Set(Side::Left, 1, HighGainRow, "20")
      .Set(Side::Left, 2, HighGainRow, "-20")
      .Set(Side::Left, 3, HighGainRow, "-21")
      .Set(Side::Right, 4, LowGainRow, "-20")
      .Set(Side::Left, 5, KneeRow, "-40")
      .Set(Side::Right, 5, KneeRow, "0");
  const std::vector<WordLine> words = Listing(fixture, {"--calibration", "0"});
  ASSERT_EQ(words.size(), 98u);
  EXPECT_EQ(words[0].bits, "41200000");
  EXPECT_EQ(words[0].value, "10");
  EXPECT_EQ(words[1].bits, "3DCCCCCD");
  EXPECT_EQ(words[1].value, "0.1");
  EXPECT_EQ(words[2].bits, "00000000");
  EXPECT_EQ(words[2].value, "0");
  EXPECT_EQ(words[48 + 3].bits, "3DCCCCCD");  // right L-Gain band 4
  EXPECT_EQ(words[64 + 4].bits, "3C23D70A");  // left knee band 5: 0.01, not 0
  EXPECT_EQ(words[64 + 4].value, "0.01");
  EXPECT_EQ(words[80 + 4].bits, "3F800000");  // right knee band 5: 0 dB
  EXPECT_EQ(words[64].value, "1");            // an empty knee with calibration 0
}

TEST_F(BlockCommand, CalibrationComesFromTheOptionElseAWholeNumberLineElse100) {
  struct Case {
    std::string line;
    std::vector<std::string> options;
    std::string kneeBits;
  };
  const std::vector<Case> cases = {
      {"100", {}, "47C35000"},                        // 100000
      {"0", {}, "3F800000"},                          // 1
      {"20", {}, "41200000"},                         // 10
      {"20x", {}, "47C35000"},                        // not a whole number: 100
      {"", {}, "47C35000"},                           // empty: 100
      {"20", {"--calibration", "0"}, "3F800000"},     // the option wins
      {"20", {"--calibration=-20"}, "3DCCCCCD"},      // knees have no lower limit
  };
  for (const Case& c : cases) {
    const std::vector<WordLine> words = Listing(HacFixture().Calibration(c.line), c.options);
    ASSERT_EQ(words.size(), 98u) << "line '" << c.line << "'";
    EXPECT_EQ(words[64].bits, c.kneeBits) << "line '" << c.line << "'";
  }
}

TEST_F(BlockCommand, AnOverflowingLevelGivesTheWindowsMessageAndStatus1) {
  const auto file = folder_ / "loud.HAC";
  HacFixture().Set(Side::Right, 16, KneeRow, "700").Write(file);
  const ProgramRun run = RunVarnholt({"block", file.string(), "--calibration", "71"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("Floating point overflow.\n"), std::string::npos) << run.err;

  const ProgramRun justBelow = RunVarnholt({"block", file.string(), "--calibration", "70"});
  EXPECT_EQ(justBelow.status, 0) << justBelow.err;
}

std::vector<WordLine> ParseCsv(const std::string& csv) {
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "word,meaning,bits,value");
  std::vector<WordLine> words;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    EXPECT_EQ(fields.size(), 4u) << line;
    if (fields.size() == 4) words.push_back({std::stoi(fields[0]), fields[1], fields[2].substr(2), fields[3]});
  }
  return words;
}

std::vector<WordLine> ParseJson(const std::string& text) {
  std::vector<WordLine> words;
  for (const auto& word : nlohmann::json::parse(text)) {
    words.push_back({word.at("word").get<int>(), word.at("meaning").get<std::string>(),
                     word.at("bits").get<std::string>().substr(2), word.at("value").dump()});
  }
  return words;
}

TEST_F(BlockCommand, CsvAndJsonHoldTheWordsOfTheTextListing) {
  const auto file = folder_ / "fitting.HAC";
  HacFixture().Set(Side::Left, 2, HighGainRow, "-20").Set(Side::Right, 16, KneeRow, "65").Write(file);
  const std::vector<WordLine> text = ParseListing(RunVarnholt({"block", file.string()}).out);
  ASSERT_EQ(text.size(), 98u);
  const auto sameAsText = [&](const std::vector<WordLine>& words, const std::string& format) {
    ASSERT_EQ(words.size(), text.size()) << format;
    for (std::size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(words[i].number, text[i].number) << format;
      EXPECT_EQ(words[i].meaning, text[i].meaning) << format;
      EXPECT_EQ(words[i].bits, text[i].bits) << format;
      // The value reads back as the same single-precision number.
      EXPECT_EQ(std::stof(words[i].value), std::stof(text[i].value)) << format << " word " << i + 1;
    }
  };
  const ProgramRun csv = RunVarnholt({"block", file.string(), "--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  sameAsText(ParseCsv(csv.out), "csv");
  const ProgramRun json = RunVarnholt({"block", file.string(), "--format=json"});
  ASSERT_EQ(json.status, 0) << json.err;
  sameAsText(ParseJson(json.out), "json");

  const ProgramRun unknown = RunVarnholt({"block", file.string(), "--format", "xml"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
}

TEST_F(BlockCommand, OutputGoesToTheNamedFileOrToStandardOutputForADash) {
  const auto file = folder_ / "fitting.HAC";
  HacFixture().Write(file);
  const ProgramRun plain = RunVarnholt({"block", file.string(), "--format", "csv"});
  const ProgramRun dash = RunVarnholt({"block", file.string(), "--format", "csv", "-o", "-"});
  EXPECT_EQ(dash.status, 0) << dash.err;
  EXPECT_EQ(dash.out, plain.out);

  const auto listing = folder_ / "words.csv";
  const ProgramRun toFile = RunVarnholt({"block", file.string(), "--format", "csv", "-o", listing.string()});
  EXPECT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  std::ifstream written(listing);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), plain.out);
}

}  // namespace
}  // namespace varnholt::cli::test
