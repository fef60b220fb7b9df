// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/server/board_snapshot.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "board/engine/compressor_engine.h"
#include "board/engine/sqrt_hann_window.h"

namespace varnholt::board::server {

namespace {

constexpr int BinsPerBand = BinCount / BandCount;

float Db(double value) {
  const double db = 20.0 * std::log10(std::abs(value));
  return std::isfinite(db) ? static_cast<float>(std::max(db, double{wire::SnapshotFloorDb})) : wire::SnapshotFloorDb;
}

float Word(const std::vector<std::uint32_t>& words, std::size_t i) { return std::bit_cast<float>(words[i]); }

// Band level in dB SPL from the bin magnitudes starting at `first`.
float BandLevelDbSpl(const std::vector<std::uint32_t>& magnitudes, std::size_t first, double noiseBandwidth) {
  double power = 0.0;
  for (int k = 0; k < BinsPerBand; ++k) power += std::pow(double{Word(magnitudes, first + k)}, 2);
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
  // 204: input magnitudes left, right, output left, right (64 bins each);
  // 202: gain per bin, left then right.
  const auto magnitudes = board.Reply(204);
  const auto gains = board.Reply(202);
  const double noiseBandwidth = SqrtHannNoiseBandwidth();
  for (int e = 0; e < 2; ++e) {
    for (int b = 0; b < BandCount; ++b) {
      const std::size_t bin = static_cast<std::size_t>(b * BinsPerBand);
      snapshot.ears[e].inputDb[b] = BandLevelDbSpl(magnitudes, e * BinCount + bin, noiseBandwidth);
      snapshot.ears[e].outputDb[b] = BandLevelDbSpl(magnitudes, (2 + e) * BinCount + bin, noiseBandwidth);
      snapshot.ears[e].gainDb[b] = Db(Word(gains, e * BinCount + bin));
    }
  }
  return snapshot;
}

}  // namespace varnholt::board::server
