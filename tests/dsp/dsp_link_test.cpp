// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/dsp_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "dsp/length_prefixed_path.h"
#include "tests/support/recording_port.h"

namespace varnholt {
namespace {

// The command codes and sizes are written out as numbers on purpose: they are
// the DSP library's, fixed outside this program, so a change to them shows here.
using Texts = std::vector<std::string>;

class DspLinkTest : public ::testing::Test {
 protected:
  recording::RecordingPort dsp_;
  DspLink link_{dsp_, dsp_.Sleep()};
};

TEST_F(DspLinkTest, ProgramPutsTheBlockThenSendsItThenWaits) {
  ParamBlock block{};
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = 0x80000000u + static_cast<std::uint32_t>(i);
  link_.Program(block);
  EXPECT_EQ(dsp_.CallTexts(), (Texts{"Put(98)", "Tx(100,392)", "Sleep(100)"}));
  EXPECT_EQ(dsp_.Calls()[0].words, std::vector<std::uint32_t>(block.begin(), block.end()));
}

TEST_F(DspLinkTest, MuteAndUnityGainSendOneCommandAndNothingElse) {
  link_.Command(CmdMute);
  link_.Command(CmdUnityGain);
  EXPECT_EQ(dsp_.CallTexts(), (Texts{"Tx(101,0)", "Tx(102,0)"}));
}

struct WordCountCase {
  std::int32_t replyBytes;
  std::int32_t words;
  friend std::ostream& operator<<(std::ostream& out, const WordCountCase& c) {
    return out << c.replyBytes << " bytes";
  }
};

class ReplyWordCountTest : public DspLinkTest, public ::testing::WithParamInterface<WordCountCase> {};

TEST_P(ReplyWordCountTest, ReadRoundsTheByteCountToWordsHalvesToEven) {
  const WordCountCase c = GetParam();
  dsp_.SetReplySize(CmdReadKnees, c.replyBytes);
  const Reply reply = link_.Read(CmdReadKnees);
  EXPECT_EQ(reply.count, c.words);
  const std::string fetched = std::to_string(std::max(c.words, 0));
  EXPECT_EQ(dsp_.CallTexts(), (Texts{"Tx(203,0)", "Sleep(100)", "Rx(203)", "Get(" + fetched + ")"}));
}

INSTANTIATE_TEST_SUITE_P(HalvesToEven, ReplyWordCountTest,
                         ::testing::Values(WordCountCase{256, 64}, WordCountCase{6, 2}, WordCountCase{10, 2},
                                           WordCountCase{14, 4}, WordCountCase{2, 0}, WordCountCase{3, 1},
                                           WordCountCase{0, 0}, WordCountCase{-6, -2}, WordCountCase{-10, -2},
                                           WordCountCase{INT_MIN, INT_MIN / 4}));

TEST_F(DspLinkTest, ReplyFillsTheFirstWordsAndLeavesTheRestZero) {
  dsp_.SetReplySize(CmdReadGains, 12);
  dsp_.SetReplyWords(CmdReadGains, {7u, 0xFFFFFFFFu, 9u, 10u});
  const Reply reply = link_.Read(CmdReadGains);
  ASSERT_EQ(reply.words.size(), static_cast<std::size_t>(ReplyBufferWords));
  EXPECT_EQ(reply.count, 3);
  EXPECT_EQ(reply.words[0], 7u);
  EXPECT_EQ(reply.words[1], 0xFFFFFFFFu);
  EXPECT_EQ(reply.words[2], 9u);
  EXPECT_EQ(reply.words[3], 0u);  // scripted, but not fetched
}

TEST_F(DspLinkTest, ReplyLargerThanTheBufferIsCutToTenThousandWords) {
  for (const std::int32_t bytes : {40004, INT_MAX}) {
    dsp_.Reset();
    dsp_.SetReplySize(CmdReadTxFunction, bytes);
    dsp_.SetReplyWords(CmdReadTxFunction, std::vector<std::uint32_t>(10001, 5u));
    const Reply reply = link_.Read(CmdReadTxFunction);
    EXPECT_EQ(reply.count, ReplyBufferWords);
    EXPECT_EQ(dsp_.CallTexts().back(), "Get(10000)");
    EXPECT_EQ(reply.words.size(), static_cast<std::size_t>(ReplyBufferWords));
    EXPECT_EQ(reply.words.back(), 5u);
  }
}

TEST_F(DspLinkTest, AttackReleaseAlwaysFetchesTwoWords) {
  for (const std::int32_t bytes : {0, 4, 8, 400, -8}) {
    dsp_.Reset();
    dsp_.SetReplySize(CmdReadAttackRelease, bytes);
    dsp_.SetReplyWords(CmdReadAttackRelease, {1u, 5u, 99u});
    const Reply reply = link_.Read(CmdReadAttackRelease);
    EXPECT_EQ(dsp_.CallTexts(), (Texts{"Tx(205,0)", "Sleep(100)", "Rx(205)", "Get(2)"})) << bytes;
    EXPECT_EQ(reply.words[0], 1u);
    EXPECT_EQ(reply.words[1], 5u);
    EXPECT_EQ(reply.words[2], 0u);
  }
}

TEST_F(DspLinkTest, RequestThenFetchSplitTheReadPattern) {
  dsp_.SetReplySize(CmdReadGains, 256);
  const std::int32_t words = link_.RequestReply(CmdReadGains);
  EXPECT_EQ(words, 64);
  EXPECT_EQ(dsp_.CallTexts(), (Texts{"Tx(200,0)", "Sleep(100)", "Rx(200)"}));
  EXPECT_EQ(link_.FetchReply(words).count, 64);
  EXPECT_EQ(dsp_.CallTexts().back(), "Get(64)");
}

TEST_F(DspLinkTest, VersionReadsUpToTheFirstZeroAndAtMost255Bytes) {
  EXPECT_EQ(link_.Version(), "");  // null address
  dsp_.SetVersionText("VH 2.10\0hidden");
  EXPECT_EQ(link_.Version(), "VH 2.10");
  const std::string longText(300, 'v');
  dsp_.SetVersionText(longText.c_str());
  EXPECT_EQ(link_.Version(), std::string(255, 'v'));
  const char ansi[] = {'\xE9', '\x80', '\0'};
  dsp_.SetVersionText(ansi);
  EXPECT_EQ(link_.Version(), "\xE9\x80");  // bytes as they come
}

TEST_F(DspLinkTest, InitializeHandsOverThePrefixedPathAndCloseClosesOnce) {
  const std::vector<unsigned char> path = LengthPrefixedPath("/dsp/Zidezi200.OUT");
  link_.Initialize(path);
  link_.Close();
  EXPECT_EQ(dsp_.CallTexts(), (Texts{"Initialize(18)", "Close()"}));
  EXPECT_EQ(dsp_.Calls()[0].bytes, path);
}

// The outcome comes from the calls' own results: a board without a program
// answers with the library's failure values, a lost port says so.
TEST_F(DspLinkTest, EachExchangeSaysWhetherItWentThrough) {
  struct Case {
    std::int32_t result;
    bool lost;
    ExchangeOutcome outcome;
  };
  for (const Case& c : {Case{0, false, ExchangeOutcome::Done}, Case{-1, false, ExchangeOutcome::NoProgram},
                        Case{-1, true, ExchangeOutcome::LinkLost}}) {
    dsp_.SetResult(c.result);
    dsp_.SetLost(c.lost);
    EXPECT_EQ(link_.Program(ParamBlock{}), c.outcome) << c.result << c.lost;
    EXPECT_EQ(link_.Command(CmdMute), c.outcome) << c.result << c.lost;
    EXPECT_EQ(link_.Read(CmdReadKnees).outcome, c.outcome) << c.result << c.lost;
    EXPECT_EQ(link_.FetchReply(2).outcome, c.outcome) << c.result << c.lost;
  }
}

TEST(DspLinkSleep, DefaultSleepWaitsForReal) {
  recording::RecordingPort dsp;
  DspLink link(dsp);
  const auto start = std::chrono::steady_clock::now();
  link.Program(ParamBlock{});
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

TEST(LengthPrefixedPath, LengthByteThenWindows1252BytesWithoutTerminator) {
  struct Case {
    std::string utf8;
    std::vector<unsigned char> expected;
  };
  const std::string ascii300(300, 'a');
  const std::string ascii254(254, 'b');
  const std::vector<Case> cases = {
      {"", {0}},
      {"/w/x.OUT", {8, '/', 'w', '/', 'x', '.', 'O', 'U', 'T'}},
      {"/caf\xC3\xA9/\xE2\x82\xAC", {7, '/', 'c', 'a', 'f', 0xE9, '/', 0x80}},
      {"/\xE4\xB8\xAD", {2, '/', '?'}},
  };
  for (const Case& c : cases) EXPECT_EQ(LengthPrefixedPath(c.utf8), c.expected) << c.utf8;

  std::vector<unsigned char> cut(256, 'a');
  cut[0] = 255;
  EXPECT_EQ(LengthPrefixedPath(ascii300), cut);
  // 256 code points in 258 bytes of UTF-8: the first 255 become 255 bytes.
  std::fill(cut.begin() + 1, cut.end(), 'b');
  cut.back() = 0xE9;
  EXPECT_EQ(LengthPrefixedPath(ascii254 + "\xC3\xA9\xE2\x82\xAC"), cut);
}

}  // namespace
}  // namespace varnholt
