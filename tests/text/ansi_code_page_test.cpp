#include "text/ansi_code_page.h"

#include <gtest/gtest.h>

namespace varnholt {
namespace {

struct AnsiCase {
  std::string utf8;
  std::string ansi;
};

class Utf8ToAnsiTest : public ::testing::TestWithParam<AnsiCase> {};

TEST_P(Utf8ToAnsiTest, ConvertsWithQuestionMarkForUnmappable) {
  EXPECT_EQ(Utf8ToAnsi(GetParam().utf8), GetParam().ansi);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToAnsiTest,
    ::testing::Values(AnsiCase{"", ""}, AnsiCase{"/home/op/TEMP.HAC", "/home/op/TEMP.HAC"},
                      AnsiCase{"caf\xC3\xA9", "caf\xE9"}, AnsiCase{"\xE2\x82\xAC", "\x80"},
                      AnsiCase{"a\xE2\x86\x92" "b", "a?b"},             // arrow: not in the code page
                      AnsiCase{"\xF0\x9F\x8E\xA7x", "?x"},              // four-byte character
                      AnsiCase{"\xFF" "ok", "?ok"}));                   // invalid UTF-8 byte

TEST(AnsiToUtf8, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = AnsiToUtf8(all);
  EXPECT_EQ(Utf8ToAnsi(utf8), all);
  EXPECT_EQ(AnsiToUtf8("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(AnsiToUtf8("\x81"), "\xC2\x81");
}

}  // namespace
}  // namespace varnholt
