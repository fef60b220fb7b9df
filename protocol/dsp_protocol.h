// SPDX-License-Identifier: GPL-3.0-or-later
// The DSP link's protocol, the one definition both ends include: the program
// (dsp/, cli/) and the board (board/engine, board/sim, the board server and
// client). Command codes, the 98-word parameter block and the read replies.
//
// Counting: every position here is an index from 0. Word index i of the
// parameter block or of a reply is the word people number i + 1 (the attack
// time is index 96, printed as word 97 by `varnholt block`). Bands are indexed
// 0..15 (band 1..16 on screen), bins 0..63 (bin 1..64, 187.5 Hz apart).
//
// Header only, no dependencies beyond the standard library.
#pragma once

#include <array>
#include <cstdint>

namespace varnholt {

// Command codes, the first argument of VH_DSPFuncTx (and of VH_DSPFuncRx for
// the reads).
inline constexpr std::int32_t CmdProgram = 100;
inline constexpr std::int32_t CmdMute = 101;
inline constexpr std::int32_t CmdUnityGain = 102;
inline constexpr std::int32_t CmdReadGains = 200;
inline constexpr std::int32_t CmdReadTxFunction = 201;
inline constexpr std::int32_t CmdReadTxInUse = 202;
inline constexpr std::int32_t CmdReadKnees = 203;
inline constexpr std::int32_t CmdReadInputMagnitudes = 204;
inline constexpr std::int32_t CmdReadAttackRelease = 205;

inline constexpr int WordBytes = 4;
inline constexpr int BandCount = 16;
inline constexpr int BinCount = 64;
inline constexpr int BinsPerBand = BinCount / BandCount;
static_assert(BinsPerBand * BandCount == BinCount);

// The board's sound: SampleRate samples a second per ear, run in blocks of
// BlockSize samples; a block's spectrum has BinCount bins above DC, each
// SampleRate / BlockSize (187.5 Hz) wide.
inline constexpr int SampleRate = 24000;
inline constexpr int BlockSize = 2 * BinCount;

// The program's reply buffer: a fetch never asks for more words than this.
inline constexpr int ReplyBufferWords = 10000;

enum class Ear { Left, Right };
// The two gains of a band: above the knee (H-Gain) and below it (L-Gain).
enum class GainRow { High, Low };
// The two magnitudes of reply 204: before and after the band gains.
enum class MagnitudeStage { Input, Output };

inline constexpr std::array<Ear, 2> BothEars = {Ear::Left, Ear::Right};
inline constexpr std::array<GainRow, 2> BothGainRows = {GainRow::High, GainRow::Low};

constexpr int EarIndex(Ear ear) { return ear == Ear::Left ? 0 : 1; }
constexpr int GainRowIndex(GainRow row) { return row == GainRow::High ? 0 : 1; }
// An ear's name as texts write it: "left", "right" (the windows begin a
// sentence with it, text/sentence_start.h).
constexpr const char* EarName(Ear ear) { return ear == Ear::Left ? "left" : "right"; }

// ---- The parameter block, sent with CmdProgram ------------------------------
//
// Indices 0..63 gain factors: left high, left low, right high, right low, 16
// bands each; 64..95 knee factors, left then right (all IEEE single bit
// patterns of linear factors); 96 attack and 97 release in blocks (signed).

inline constexpr int ParamBlockWords = 98;
inline constexpr int ProgramPayloadBytes = ParamBlockWords * WordBytes;  // 392
using ParamBlock = std::array<std::uint32_t, ParamBlockWords>;

inline constexpr int GainWords = 4 * BandCount;
inline constexpr int KneeWords = 2 * BandCount;

constexpr int GainWord(Ear ear, GainRow row, int band) {
  return (2 * EarIndex(ear) + GainRowIndex(row)) * BandCount + band;
}
constexpr int KneeWord(Ear ear, int band) { return GainWords + EarIndex(ear) * BandCount + band; }
inline constexpr int AttackWord = GainWords + KneeWords;  // 96
inline constexpr int ReleaseWord = AttackWord + 1;        // 97
static_assert(ReleaseWord + 1 == ParamBlockWords);

// ---- The read replies ---------------------------------------------------------

// 200: the programmed gain curves per band: high left, high right, low left,
// low right.
constexpr int GainsReplyWord(GainRow row, Ear ear, int band) {
  return (2 * GainRowIndex(row) + EarIndex(ear)) * BandCount + band;
}
// 201: the same four curves per bin, in the same order.
constexpr int TxFunctionReplyWord(GainRow row, Ear ear, int bin) {
  return (2 * GainRowIndex(row) + EarIndex(ear)) * BinCount + bin;
}
// 202: the gain in use per bin, left then right.
constexpr int TxInUseReplyWord(Ear ear, int bin) { return EarIndex(ear) * BinCount + bin; }
// 203: the knee factors per band, left then right.
constexpr int KneesReplyWord(Ear ear, int band) { return EarIndex(ear) * BandCount + band; }
// 204: the magnitude per bin of the latest block: input left, input right,
// then output left, output right.
constexpr int InputMagnitudesReplyWord(MagnitudeStage stage, Ear ear, int bin) {
  return (2 * (stage == MagnitudeStage::Input ? 0 : 1) + EarIndex(ear)) * BinCount + bin;
}
// 205: attack, then release, in blocks (signed integers, not factors).
inline constexpr int AttackReplyWord = 0;
inline constexpr int ReleaseReplyWord = 1;

// Blocks of a read reply, each one curve of one ear by band or by bin: four
// for 200, 201 and 204, one per ear for 202 and 203; 0 for any other code.
constexpr int ReplyBlocks(std::int32_t code) {
  switch (code) {
    case CmdReadGains:
    case CmdReadTxFunction:
    case CmdReadInputMagnitudes: return 4;
    case CmdReadTxInUse:
    case CmdReadKnees: return 2;
    default: return 0;
  }
}

// Words of the reply the board gives to a read; 0 for any other code.
constexpr int ReplyWords(std::int32_t code) {
  switch (code) {
    case CmdReadGains:
    case CmdReadKnees: return ReplyBlocks(code) * BandCount;
    case CmdReadTxFunction:
    case CmdReadTxInUse:
    case CmdReadInputMagnitudes: return ReplyBlocks(code) * BinCount;
    case CmdReadAttackRelease: return 2;
    default: return 0;
  }
}
// The fixed fetch of CmdReadAttackRelease, whatever size the board reports.
inline constexpr int AttackReleaseFetchWords = ReplyWords(CmdReadAttackRelease);

}  // namespace varnholt
