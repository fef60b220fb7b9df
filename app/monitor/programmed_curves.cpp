// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/monitor/programmed_curves.h"

#include <algorithm>
#include <bit>

namespace varnholt::monitor {

namespace {

// One read into `into`: the outcome of the exchange, and NoProgram for a
// reply of another size.
template <std::size_t Words>
ExchangeOutcome ReadInto(DspLink& board, std::int32_t code, std::array<std::uint32_t, Words>& into) {
  const Reply reply = board.Read(code);
  if (reply.outcome != ExchangeOutcome::Done) return reply.outcome;
  if (reply.count != static_cast<std::int32_t>(Words)) return ExchangeOutcome::NoProgram;
  std::copy_n(reply.words.begin(), Words, into.begin());
  return ExchangeOutcome::Done;
}

double FactorOf(std::uint32_t word) { return static_cast<double>(std::bit_cast<float>(word)); }

}  // namespace

fitting::BandFactors ProgrammedCurves::Factors(Ear ear, int band) const {
  const int index = band - 1;
  return {FactorOf(gains[static_cast<std::size_t>(GainsReplyWord(GainRow::Low, ear, index))]),
          FactorOf(gains[static_cast<std::size_t>(GainsReplyWord(GainRow::High, ear, index))]),
          FactorOf(knees[static_cast<std::size_t>(KneesReplyWord(ear, index))]),
          limits.bandDbSpl[EarIndex(ear)][index]};
}

CurvesRead ReadProgrammedCurves(DspLink& board, ProgrammedCurves& curves) {
  ProgrammedCurves read;
  ExchangeOutcome outcome = ReadInto(board, CmdReadGains, read.gains);
  if (outcome == ExchangeOutcome::Done) outcome = ReadInto(board, CmdReadKnees, read.knees);
  switch (outcome) {
    case ExchangeOutcome::LinkLost: return CurvesRead::LinkLost;
    case ExchangeOutcome::NoProgram: return CurvesRead::NotLoaded;
    case ExchangeOutcome::Done: break;
  }
  curves = read;
  return CurvesRead::Read;
}

}  // namespace varnholt::monitor
