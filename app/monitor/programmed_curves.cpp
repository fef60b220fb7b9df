// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/monitor/programmed_curves.h"

#include <bit>

namespace varnholt::monitor {

namespace {

enum class Fetch { Done, NotLoaded, LinkLost };

// The read exchange: Tx, then the reply's size, then exactly its words.
template <std::size_t Words>
Fetch FetchReply(board::client::BoardConnection& board, std::int32_t code, std::array<std::uint32_t, Words>& into) {
  const auto sent = board.Transmit(code, 0);
  if (!sent) return Fetch::LinkLost;
  if (*sent != 0) return Fetch::NotLoaded;
  const auto bytes = board.ReplySize(code);
  if (!bytes) return Fetch::LinkLost;
  if (*bytes != static_cast<std::int32_t>(Words * WordBytes)) return Fetch::NotLoaded;
  std::array<std::int32_t, Words> words{};
  const auto result = board.Get(words.data(), static_cast<std::int32_t>(Words));
  if (!result) return Fetch::LinkLost;
  if (*result != 0) return Fetch::NotLoaded;
  for (std::size_t i = 0; i < Words; ++i) into[i] = static_cast<std::uint32_t>(words[i]);
  return Fetch::Done;
}

double FactorOf(std::uint32_t word) { return static_cast<double>(std::bit_cast<float>(word)); }

}  // namespace

fitting::BandFactors ProgrammedCurves::Factors(Ear ear, int band) const {
  const int index = band - 1;
  return {FactorOf(gains[static_cast<std::size_t>(GainsReplyWord(GainRow::Low, ear, index))]),
          FactorOf(gains[static_cast<std::size_t>(GainsReplyWord(GainRow::High, ear, index))]),
          FactorOf(knees[static_cast<std::size_t>(KneesReplyWord(ear, index))])};
}

CurvesRead ReadProgrammedCurves(board::client::BoardConnection& board, ProgrammedCurves& curves) {
  ProgrammedCurves read;
  Fetch fetch = FetchReply(board, CmdReadGains, read.gains);
  if (fetch == Fetch::Done) fetch = FetchReply(board, CmdReadKnees, read.knees);
  switch (fetch) {
    case Fetch::LinkLost: return CurvesRead::LinkLost;
    case Fetch::NotLoaded: return CurvesRead::NotLoaded;
    case Fetch::Done: break;
  }
  curves = read;
  return CurvesRead::Read;
}

}  // namespace varnholt::monitor
