// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/server/board_snapshot.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "board/engine/compressor_engine.h"
#include "board/engine/sqrt_hann_window.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::board::server {

namespace {

constexpr int BinsPerBand = varnholt::BinCount / varnholt::BandCount;

float Db(double value) {
  const double db = 20.0 * std::log10(std::abs(value));
  return std::isfinite(db) ? static_cast<float>(std::max(db, double{wire::SnapshotFloorDb})) : wire::SnapshotFloorDb;
}

float Word(const std::vector<std::uint32_t>& words, std::size_t i) { return std::bit_cast<float>(words[i]); }

// Band level in dB SPL from the bin magnitudes starting at `first`.
float BandLevelDbSpl(const std::vector<std::uint32_t>& magnitudes, int first, double noiseBandwidth) {
  double power = 0.0;
  for (int k = 0; k < BinsPerBand; ++k) power += std::pow(double{Word(magnitudes, static_cast<std::size_t>(first + k))}, 2);
  const float db = Db(std::sqrt(power / noiseBandwidth));
  return db <= wire::SnapshotFloorDb ? db : std::max(static_cast<float>(db - LevelOffsetDb), wire::SnapshotFloorDb);
}

}  // namespace

wire::Snapshot TakeSnapshot(const Board& board) {
  wire::Snapshot snapshot;
  snapshot.block = board.BlocksRun();
  snapshot.loaded = board.Loaded();
  snapshot.programmed = board.Programmed();
  snapshot.muted = board.Muted();
  snapshot.unity = board.Unity();
  for (auto& ear : snapshot.ears) {
    ear.inputDb.fill(wire::SnapshotFloorDb);
    ear.gainDb.fill(wire::SnapshotFloorDb);
    ear.outputDb.fill(wire::SnapshotFloorDb);
  }
  if (!board.Loaded()) return snapshot;
  const auto magnitudes = board.Reply(varnholt::CmdReadInputMagnitudes);
  const auto gains = board.Reply(varnholt::CmdReadTxInUse);
  const double noiseBandwidth = SqrtHannNoiseBandwidth();
  for (const varnholt::Ear ear : varnholt::BothEars) {
    auto& levels = snapshot.ears[varnholt::EarIndex(ear)];
    for (int b = 0; b < varnholt::BandCount; ++b) {
      const int bin = b * BinsPerBand;
      levels.inputDb[b] = BandLevelDbSpl(magnitudes, varnholt::InputMagnitudesReplyWord(varnholt::MagnitudeStage::Input, ear, bin), noiseBandwidth);
      levels.outputDb[b] = BandLevelDbSpl(magnitudes, varnholt::InputMagnitudesReplyWord(varnholt::MagnitudeStage::Output, ear, bin), noiseBandwidth);
      levels.gainDb[b] = Db(Word(gains, static_cast<std::size_t>(varnholt::TxInUseReplyWord(ear, bin))));
    }
  }
  return snapshot;
}

}  // namespace varnholt::board::server
