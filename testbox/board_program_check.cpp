// SPDX-License-Identifier: GPL-3.0-or-later
#include "testbox/board_program_check.h"

#include <stdexcept>
#include <vector>

namespace varnholt::testbox {

namespace {

std::vector<std::uint32_t> ReadBack(board::client::BoardConnection& board, std::int32_t code) {
  std::vector<std::int32_t> words(static_cast<std::size_t>(ReplyWords(code)));
  const auto sent = board.Transmit(code, 0);
  const auto bytes = board.ReplySize(code);
  const auto got = board.Get(words.data(), static_cast<std::int32_t>(words.size()));
  if (!sent || !bytes || !got) throw std::runtime_error("the board server does not answer");
  return {words.begin(), words.end()};
}

}  // namespace

std::string ProgramDifference(board::client::BoardConnection& board, const ParamBlock& block) {
  const auto status = board.GetStatus();
  if (!status) throw std::runtime_error("the board server does not answer");
  if (status->muted) return "the board is muted";
  if (status->unity) return "the board is at unity gain";
  const auto gains = ReadBack(board, CmdReadGains), knees = ReadBack(board, CmdReadKnees),
             times = ReadBack(board, CmdReadAttackRelease);
  for (const Ear ear : BothEars) {
    for (int band = 0; band < BandCount; ++band) {
      for (const GainRow row : BothGainRows) {
        if (gains[GainsReplyWord(row, ear, band)] != block[GainWord(ear, row, band)]) return "its gains differ";
      }
      if (knees[KneesReplyWord(ear, band)] != block[KneeWord(ear, band)]) return "its knees differ";
    }
  }
  if (times[AttackReplyWord] != block[AttackWord] || times[ReleaseReplyWord] != block[ReleaseWord]) {
    return "its attack or release time differs";
  }
  return {};
}

}  // namespace varnholt::testbox
