// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/ansi_code_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace varnholt {
namespace {

// Checks the conversion between UTF-8 and Windows-1252 twice over: on hand-picked texts, malformed
// ones included, and against iconv for all 256 bytes and every code point that is not a surrogate.
// The comparison encodes each code point with a small encoder of its own, so it does not lean on
// the code under test for its input. Where iconv's answer differs from the wanted one, for the
// five unassigned bytes and for characters it drops, the test supplies the expected value itself.
struct AnsiCase {
  std::string utf8;
  std::string ansi;
};

class Utf8ToAnsiTest : public ::testing::TestWithParam<AnsiCase> {};

TEST_P(Utf8ToAnsiTest, ConvertsWithQuestionMarkForUnmappable) {
  EXPECT_EQ(Utf8ToAnsi(GetParam().utf8), GetParam().ansi);
}

// The number of "?" shows how far a bad sequence reaches. E2 41 42 is taken as one three-byte
// unit, so it gives a single "?" and swallows "AB"; C0 cannot lead a sequence, so C0 A9 gives two,
// as does E2 82 cut short.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToAnsiTest,
    ::testing::Values(AnsiCase{"", ""}, AnsiCase{"/home/op/TEMP.HAC", "/home/op/TEMP.HAC"},
                      AnsiCase{"caf\xC3\xA9", "caf\xE9"}, AnsiCase{"\xE2\x82\xAC", "\x80"},
                      AnsiCase{"a\xE2\x86\x92" "b", "a?b"},             // arrow: not in the code page
                      AnsiCase{"\xF0\x9F\x8E\xA7x", "?x"},              // four-byte character
                      AnsiCase{"\xFF" "ok", "?ok"},                    // invalid UTF-8 byte
                      AnsiCase{"\xC0\xA9x", "??x"},                     // overlong form
                      AnsiCase{"\xED\xA0\x80x", "?x"},                  // surrogate
                      AnsiCase{"\xE2\x41\x42x", "?x"},                  // broken sequence
                      AnsiCase{"a\xE2\x82", "a??"}));                   // cut short at the end

TEST(AnsiToUtf8, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  // Starts at 1; byte 0 is covered by the comparison with iconv below.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = AnsiToUtf8(all);
  EXPECT_EQ(Utf8ToAnsi(utf8), all);
  EXPECT_EQ(AnsiToUtf8("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(AnsiToUtf8("\x81"), "\xC2\x81");
}

// iconv's own conversion of one text, or nothing when it refuses it.
std::optional<std::string> Iconv(const char* to, const char* from, const std::string& text) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no iconv");
  std::string in = text;
  // Room enough for the single characters passed here; a result longer than 16 bytes would make
  // iconv fail and read as a refusal.
  char out[16];
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char* outPtr = out;
  std::size_t outLeft = sizeof out;
  const bool converted = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!converted) return std::nullopt;
  // iconv has moved outPtr past the last byte written, so the range keeps a NUL character that a C
  // string would lose.
  return std::string(out, outPtr);
}

std::string Utf8Of(char32_t c) {
  std::string text;
  if (c < 0x80) {
    text.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    text = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
  } else if (c < 0x10000) {
    // U+20AC gives E2 82 AC: top four bits 2, then six bits 02, then six bits 2C.
    text = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
  } else {
    text = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
  }
  return text;
}

// iconv refuses these five, while the converter maps each to the control character of the same
// code.
bool IsUnassigned(char32_t c) { return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D; }

TEST(AnsiCodePage, AgreesWithIconvOnEveryByteAndEveryCharacter) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string ansi(1, static_cast<char>(byte));
    const auto expected = IsUnassigned(byte) ? Utf8Of(static_cast<char32_t>(byte)) : Iconv("UTF-8", "WINDOWS-1252", ansi);
    ASSERT_TRUE(expected) << "byte " << byte;
    EXPECT_EQ(AnsiToUtf8(ansi), *expected) << "byte " << byte;
  }
  int mismatches = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates have no well-formed UTF-8 form.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string utf8 = Utf8Of(c);
    std::string expected =
        IsUnassigned(c) ? std::string(1, static_cast<char>(c)) : Iconv("WINDOWS-1252", "UTF-8", utf8).value_or("?");
    // iconv drops the language tags (U+E0000..U+E007F); like any other
    // character the code page lacks, they become "?".
    if (expected.empty()) expected.push_back('?');
    // The count rises only on a mismatch, and just the first five are printed, so a broken table
    // does not flood the output.
    if (Utf8ToAnsi(utf8) != expected && ++mismatches <= 5) ADD_FAILURE() << "U+" << std::hex << static_cast<int>(c);
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace varnholt
