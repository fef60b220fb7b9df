// SPDX-License-Identifier: GPL-3.0-or-later
// The sound of fittings whose bands differ in gain, against the gains the
// engine reports: a tone steps up and down, and block by block its level out
// must carry the gain in use that the read reply shows, while the gain moves
// and once it settled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "board/engine/compressor_engine.h"
#include "board/engine/sqrt_hann_window.h"
#include "tests/board/board_test_support.h"

namespace varnholt::board {
namespace {

using testing::Bits;
using testing::Db;
using testing::Factor;
using testing::Tone;
using testing::Value;

// Gains in dB per band (0-based), the same in both ears; every knee at
// KneeDbSpl, so a loud tone in a band compresses it and a soft one does not.
struct BandFitting {
  const char* name;
  std::function<double(int band)> lowDb, highDb;
  int bin;  // the tone's, in the middle of its band
};

constexpr double KneeDbSpl = 80.0;
constexpr double SoftDbSpl = 50.0, LoudDbSpl = 85.0;
constexpr std::int32_t AttackBlocks = 8, ReleaseBlocks = 20;

ParamBlock WordsOf(const BandFitting& fitting) {
  ParamBlock words = testing::Words({.attack = AttackBlocks, .release = ReleaseBlocks});
  for (const Ear ear : BothEars) {
    for (int band = 0; band < BandCount; ++band) {
      words[GainWord(ear, GainRow::Low, band)] = Bits(Factor(fitting.lowDb(band)));
      words[GainWord(ear, GainRow::High, band)] = Bits(Factor(fitting.highDb(band)));
      words[KneeWord(ear, band)] = Bits(Factor(KneeDbSpl + LevelOffsetDb));
    }
  }
  return words;
}

double HalfRmsDb(const std::array<float, BlockSize>& block) {
  // The block's second half: a tone at a bin centre has whole cycles of its square there.
  return testing::RmsDb(std::vector<float>(block.begin() + HopSize, block.end()));
}

TEST(BandGainSound, ToneCarriesTheReportedGainWhileItMovesAndOnceSettled) {
  // The overlap-add's response at a bin takes a little of its neighbours'
  // gains: a band 15 dB under both neighbours sounds 0.2 dB above its gain.
  // These fittings keep a band within about 10 dB of its neighbours.
  const BandFitting fittings[] = {
      {"sloping: 5 to 35 dB soft, 6 dB less loud", [](int b) { return 5.0 + 2.0 * b; },
       [](int b) { return -1.0 + 2.0 * b; }, 4 * 6 + 2},
      {"one band boosted to 10 dB soft and 4 dB loud, the rest at 0 dB", [](int b) { return b == 5 ? 10.0 : 0.0; },
       [](int b) { return b == 5 ? 4.0 : 0.0; }, 4 * 5 + 3},
  };
  // Soft, loud from StepUp, soft again from StepDown: the gain attacks and releases.
  constexpr int StepUp = 100, StepDown = 200, Blocks = 320;
  for (const BandFitting& fitting : fittings) {
    SCOPED_TRACE(fitting.name);
    CompressorEngine engine;
    engine.Program(WordsOf(fitting));
    Tone soft(fitting.bin, SoftDbSpl), loud(fitting.bin, LoudDbSpl);
    const std::array<float, BlockSize> silence{};
    std::array<float, BlockSize> left{}, right{};
    std::vector<double> gainsDb;
    std::string astray;  // the blocks whose sound is off the gain in use
    int lastAstray = -1;
    for (int block = 0; block < Blocks; ++block) {
      // What the last block decided: the whole sound of this block's second
      // half carries it, the hop's change from the gains before being over.
      gainsDb.push_back(Db(Value(engine.Reply(CmdReadTxInUse)[TxInUseReplyWord(Ear::Left, fitting.bin - 1)])));
      const auto softBlock = soft.Next(), loudBlock = loud.Next();
      const auto& in = block >= StepUp && block < StepDown ? loudBlock : softBlock;
      engine.ProcessBlock(in.data(), silence.data(), left.data(), right.data());
      // The filter still hears the other level in a step's block.
      if (block == 0 || block == StepUp || block == StepDown) continue;
      const double soundDb = HalfRmsDb(left) - HalfRmsDb(in);
      if (std::fabs(soundDb - gainsDb.back()) > 0.1) {
        if (astray.empty()) {
          astray = "from block " + std::to_string(block) + " (" + std::to_string(soundDb) + " dB heard, " +
                   std::to_string(gainsDb.back()) + " dB in use)";
        }
        lastAstray = block;
      }
    }
    EXPECT_EQ(astray, "") << " to block " << lastAstray;
    // The tone's band went through its compression and back.
    const int band = (fitting.bin - 1) / BinsPerBand;
    const double softGainDb = fitting.lowDb(band);
    const double loudGainDb = std::max(LoudDbSpl + fitting.highDb(band), KneeDbSpl) - LoudDbSpl;
    EXPECT_NEAR(gainsDb[StepUp], softGainDb, 0.1);
    EXPECT_NEAR(gainsDb[StepDown], loudGainDb, 0.1);
    EXPECT_NEAR(gainsDb.back(), softGainDb, 0.1);
  }
}

}  // namespace
}  // namespace varnholt::board
