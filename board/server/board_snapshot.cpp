// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/server/board_snapshot.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "board/engine/band_level.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::board::server {

namespace {

// A level in dB as a snapshot holds it: no lower than the floor, which also
// stands for silence.
float Floored(double db) {
  return std::isfinite(db) ? static_cast<float>(std::max(db, double{wire::SnapshotFloorDb})) : wire::SnapshotFloorDb;
}

float Db(double value) { return Floored(20.0 * std::log10(std::abs(value))); }

template <std::size_t N>
float Word(const std::array<std::uint32_t, N>& words, std::size_t i) { return std::bit_cast<float>(words[i]); }

// Level in dB SPL of band `band` of one stage and ear of the magnitudes' reply.
float BandDbSpl(const decltype(SnapshotSource::magnitudes)& magnitudes, varnholt::MagnitudeStage stage, varnholt::Ear ear,
                int band) {
  const double power = BandPower(band, [&](int bin) {
    return std::pow(double{Word(magnitudes, static_cast<std::size_t>(varnholt::InputMagnitudesReplyWord(stage, ear, bin)))}, 2);
  });
  return Floored(BandLevelDbSpl(power));
}

}  // namespace

wire::Snapshot SnapshotOf(const SnapshotSource& source) {
  wire::Snapshot snapshot;
  snapshot.block = source.block;
  snapshot.loaded = source.loaded;
  snapshot.programmed = source.programmed;
  snapshot.muted = source.muted;
  snapshot.unity = source.unity;
  for (auto& ear : snapshot.ears) {
    ear.inputDb.fill(wire::SnapshotFloorDb);
    ear.gainDb.fill(wire::SnapshotFloorDb);
    ear.outputDb.fill(wire::SnapshotFloorDb);
  }
  if (!source.loaded) return snapshot;
  const auto& magnitudes = source.magnitudes;
  const auto& gains = source.gains;
  for (const varnholt::Ear ear : varnholt::BothEars) {
    auto& levels = snapshot.ears[varnholt::EarIndex(ear)];
    for (int b = 0; b < varnholt::BandCount; ++b) {
      levels.inputDb[b] = BandDbSpl(magnitudes, varnholt::MagnitudeStage::Input, ear, b);
      levels.outputDb[b] = BandDbSpl(magnitudes, varnholt::MagnitudeStage::Output, ear, b);
      // The band's bins share its gain: the first one's stands for it.
      levels.gainDb[b] = Db(Word(gains, static_cast<std::size_t>(varnholt::TxInUseReplyWord(ear, b * varnholt::BinsPerBand))));
    }
  }
  return snapshot;
}

}  // namespace varnholt::board::server
