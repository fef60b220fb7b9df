// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "config/hac_line_reader.h"
#include "config/hac_reader.h"

namespace varnholt {
namespace {

using namespace std::string_literals;

std::vector<std::string> LinesOf(const Configuration& configuration) {
  std::vector<std::string> lines(configuration.cells.begin(), configuration.cells.end());
  lines.push_back(configuration.attack);
  lines.push_back(configuration.release);
  lines.push_back(configuration.kneeCalibration);
  return lines;
}

std::vector<std::string> Read(const std::string& bytes) {
  std::istringstream in(bytes);
  return LinesOf(ReadConfiguration(in));
}

// 195 lines, empty except the ones given (0-based).
std::vector<std::string> Expected(const std::map<int, std::string>& lines) {
  std::vector<std::string> all(HacLines);
  for (const auto& [index, text] : lines) all[index] = text;
  return all;
}

// The file of a configuration with only the right table's band 1 set.
std::string ExampleFile(const std::string& lineEnd) {
  std::string file;
  for (int line = 1; line <= HacLines; ++line) {
    static const std::map<int, std::string> set{{1, "100"}, {3, "20"},  {5, "1.25"}, {7, "60"},
                                                {9, "30"},  {11, "1.00"}, {193, "1"}, {194, "5"}, {195, "100"}};
    const auto found = set.find(line);
    file += (found == set.end() ? "" : found->second) + lineEnd;
  }
  return file;
}

const std::map<int, std::string> ExampleLines{{0, "100"}, {2, "20"},  {4, "1.25"}, {6, "60"},
                                              {8, "30"},  {10, "1.00"}, {192, "1"}, {193, "5"}, {194, "100"}};

TEST(ReadConfiguration, ReadsTheExampleWithEitherLineEnd) {
  EXPECT_EQ(Read(ExampleFile("\r\n")), Expected(ExampleLines));
  EXPECT_EQ(Read(ExampleFile("\n")), Expected(ExampleLines));
}

TEST(ReadConfiguration, CrOnlyFileIsOneLongLine) {
  EXPECT_EQ(Read(ExampleFile("\r")), Expected({{0, "100201.2560301.00151"}}));
}

TEST(ReadConfiguration, AppliesTheLineRules) {
  const std::string longLine(HacReadLimit - 8, 'x');  // with the next line, the most that is read
  struct Case {
    const char* name;
    std::string bytes;
    std::map<int, std::string> lines;
  };
  const std::vector<Case> cases{
      {"empty file", "", {}},
      {"short file without a last line end", "1\r\n2", {{0, "1"}, {1, "2"}}},
      {"25 characters keep the first 20", "ABCDEFGHIJKLMNOPQRSTUVWXY\r\nnext\r\n",
       {{0, "ABCDEFGHIJKLMNOPQRST"}, {1, "next"}}},
      {"a line of almost a MiB is skipped to its end", longLine + "\r\nnext\r\n", {{0, std::string(20, 'x')}, {1, "next"}}},
      {"blanks and controls trimmed at both ends only", " \t 1 2\x01 \r\n\x1f\x7f\r\n",
       {{0, "1 2"}, {1, "\x7f"}}},
      {"lone CR dropped and not counted", "ab\rcd\r\n12345678901234567890\r\r\r9\r\n",
       {{0, "abcd"}, {1, "12345678901234567890"}}},
      {"Ctrl-Z ends the file mid-line", "a\r\nb\x1A" "c\r\nd\r\n", {{0, "a"}, {1, "b"}}},
      {"Ctrl-Z in the skipped tail of a long line", std::string(22, 'y') + "\x1A\r\nnext\r\n",
       {{0, std::string(20, 'y')}}},
      {"NUL bytes and high bytes", "\0\0ab\0\r\n\xff\xfe\0\n"s, {{0, "ab"}, {1, "\xC3\xBF\xC3\xBE"}}},
      {"no byte-order mark is recognised", "\xEF\xBB\xBF" "1\r\n", {{0, "\xC3\xAF\xC2\xBB\xC2\xBF" "1"}}},
      {"Windows-1252 bytes become UTF-8", "\x80 \x9f\xe4\r\n\x81\r\n",
       {{0, "\xE2\x82\xAC \xC5\xB8\xC3\xA4"}, {1, "\xC2\x81"}}},
      {"lines past 195 are not read", ExampleFile("\r\n") + "extra\r\n", ExampleLines},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.bytes), Expected(c.lines)) << c.name;
}

}  // namespace
}  // namespace varnholt
