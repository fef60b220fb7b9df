// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/band_level_meter.h"

#include <cmath>
#include <limits>

#include "board/engine/level_scale.h"
#include "board/engine/sqrt_hann_window.h"

namespace varnholt::fitting {
namespace {

constexpr int BinsPerBand = BinCount / BandCount;

}  // namespace

BandLevelMeter::BandLevelMeter()
    : magnitudeScale_(board::BinMagnitudeScale()), noiseBandwidth_(board::SqrtHannNoiseBandwidth()) {}

void BandLevelMeter::Add(const float* block) {
  analysis_.Analyse(fft_, block);
  const double scale = magnitudeScale_ * magnitudeScale_ / (board::FramesPerBlock * noiseBandwidth_);
  for (int band = 0; band < BandCount; ++band) {
    double power = 0.0;
    // Band b holds bins 4b + 1 to 4b + 4 (bin 0, DC, is measured by no band).
    for (int k = band * BinsPerBand + 1; k <= (band + 1) * BinsPerBand; ++k) {
      for (int frame = 0; frame < board::FramesPerBlock; ++frame) power += std::norm(analysis_.Frame(frame)[k]);
    }
    powerSums_[band] += power * scale;
  }
  ++blocks_;
}

void BandLevelMeter::Restart() {
  powerSums_.fill(0.0);
  blocks_ = 0;
}

double BandLevelMeter::LevelDbSpl(int band) const {
  if (blocks_ == 0 || powerSums_[band - 1] <= 0.0) return -std::numeric_limits<double>::infinity();
  return 10.0 * std::log10(powerSums_[band - 1] / static_cast<double>(blocks_)) - board::LevelOffsetDb;
}

}  // namespace varnholt::fitting
