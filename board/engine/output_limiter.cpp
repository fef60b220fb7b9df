// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/output_limiter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>

#include "board/engine/band_level.h"
#include "board/engine/gain_smoothing.h"
#include "board/engine/level_scale.h"
#include "board/engine/processor_clones.h"

namespace varnholt::board {

namespace {

// A share this close to 1 is 1: the band is no longer limited.
constexpr double WholeShare = 1.0 - 1e-9;

// A band put out within this share of its limit's power (1e-9 dB) is held
// right at it.
constexpr double HeldAtTheLimit = 1.0 - 2.3e-10;

// The most a band next to a limited one may take over it, in dB.
constexpr double NeighbourStepDb = 20.0;

// No output, for a share made for none (NaN equals nothing).
constexpr double Unmade = std::numeric_limits<double>::quiet_NaN();

// Whether any of `count` samples is larger than `peak` (positive) in size, a
// NaN included. Compared as the bits of their sizes, which order as the
// sizes do (a NaN above all), so that the compiler takes many at once.
VARNHOLT_PROCESSOR_CLONES bool AnyPast(const float* samples, int count, float peak) {
  const std::int32_t most = std::bit_cast<std::int32_t>(peak);
  std::int32_t past = 0;
  for (int i = 0; i < count; ++i) past |= (std::bit_cast<std::int32_t>(samples[i]) & 0x7fffffff) > most;
  return past != 0;
}

}  // namespace

OutputLimiter::OutputLimiter() {
  for (auto& ear : share_) ear.fill(1.0);
  SetRelease(0);
  Set(OutputLimits{});
}

void OutputLimiter::Set(const OutputLimits& limits) {
  limits_ = limits;
  for (auto& ear : madeFor_) ear.fill(Unmade);
  for (int e = 0; e < 2; ++e) {
    limitedBands_[e] = false;
    for (int b = 0; b < BandCount; ++b) {
      const double dbSpl = limits.bandDbSpl[e][b];
      limitPower_[e][b] =
          dbSpl == NoBandLimit ? NoBandLimit : BandPowerOf(std::pow(10.0, (dbSpl + LevelOffsetDb) / 20.0));
      limitedBands_[e] = limitedBands_[e] || dbSpl != NoBandLimit;
      if (dbSpl == NoBandLimit) share_[e][b] = 1.0;
    }
    const double ceiling = limits.ceilingDbSpl[e];
    ceilingPeak_[e] = ceiling == NoCeiling ? std::numeric_limits<float>::infinity()
                                           : static_cast<float>(SineAmplitude(ceiling));
  }
}

void OutputLimiter::SetRelease(std::int32_t releaseBlocks) {
  releaseStep_ = SmoothingStep(releaseBlocks);
  // The ceiling's envelope falls with the same time, in samples, at least a block.
  const double samples = static_cast<double>(std::max<std::int32_t>(releaseBlocks, 1)) * BlockSize;
  envelopeDecay_ = static_cast<float>(std::exp(-1.0 / samples));
  envelopeGrowth_ = static_cast<float>(std::exp(1.0 / samples));
}

// A band's band power, or that of the bins across one of its edges when higher.
OutputLimiter::Readings OutputLimiter::Read(const FramePower& power) {
  Readings readings{};
  for (int band = 0; band < BandCount; ++band) {
    readings[band] = BandPower(band, [&power](int bin) { return power[bin]; });
  }
  for (int edge = 1; edge < BandCount; ++edge) {
    const double across = power[edge * BinsPerBand - 1] + power[edge * BinsPerBand];
    readings[edge - 1] = std::max(readings[edge - 1], across);
    readings[edge] = std::max(readings[edge], across);
  }
  return readings;
}

void OutputLimiter::BandGains(int ear, const std::array<double, BandCount>& gains, const Readings& readings,
                              std::array<double, BandCount>& applied) {
  if (!limitedBands_[ear]) {
    applied = gains;
    return;
  }
  // Per band: under its limit and not limited, or held right at the limit
  // by the share in use, as a steady sound is: the share stays. Worked out
  // for every band with no branch on the sound (a loud sound takes each way
  // by chance), and when every share stays, as on a sound under its limits
  // or one held steady, that is all.
  const auto& limits = limitPower_[ear];
  auto& shares = share_[ear];
  std::array<double, BandCount> outputs{};
  std::array<bool, BandCount> stays{};
  bool allStay = true;
  for (int band = 0; band < BandCount; ++band) {
    const double limit = limits[band], share = shares[band];
    // Squared: the band's output power against its limit's.
    outputs[band] = readings[band] * gains[band] * gains[band];
    const double output = outputs[band], held = output * share * share;
    stays[band] = (limit == NoBandLimit) | ((output <= limit) & (share == 1.0)) |
                  ((held <= limit) & (held >= limit * HeldAtTheLimit)) | (output == madeFor_[ear][band]);
    allStay &= stays[band];
  }
  if (!allStay) {
    // The next share of every band, its square roots side by side.
    std::array<double, BandCount> roots{}, next{};
    for (int band = 0; band < BandCount; ++band) {
      const double limit = limits[band], output = outputs[band], share = shares[band];
      roots[band] = std::sqrt(limit / output);
      const double wanted = output > limit ? roots[band] : 1.0;
      const double released = share + (wanted - share) * releaseStep_;
      const double lowered = wanted < share ? wanted : released;
      next[band] = lowered > WholeShare ? 1.0 : lowered;
    }
    for (int band = 0; band < BandCount; ++band) {
      const bool made = (outputs[band] > limits[band]) & (next[band] == roots[band]);
      madeFor_[ear][band] = stays[band] ? madeFor_[ear][band] : made ? outputs[band] : Unmade;
      shares[band] = stays[band] ? shares[band] : next[band];
    }
  }
  for (int band = 0; band < BandCount; ++band) applied[band] = gains[band] * shares[band];
}

bool OutputLimiter::Attack(int ear, const std::array<double, BandCount>& gains, const Readings& readings) {
  // As BandGains, no branch on the sound; nothing to work out while no band
  // is past its limit with the share in use (never one without a limit),
  // other than by the rounding of a share made for its very output.
  const auto& limits = limitPower_[ear];
  auto& shares = share_[ear];
  std::array<double, BandCount> outputs{};
  std::array<bool, BandCount> past{};
  bool anyPast = false;
  for (int band = 0; band < BandCount; ++band) {
    const double share = shares[band];
    outputs[band] = readings[band] * gains[band] * gains[band];
    past[band] = (outputs[band] * share * share > limits[band]) & (outputs[band] != madeFor_[ear][band]);
    anyPast |= past[band];
  }
  if (!anyPast) return false;
  std::array<double, BandCount> lowered{};
  for (int band = 0; band < BandCount; ++band) lowered[band] = std::sqrt(limits[band] / outputs[band]);
  bool fell = false;
  for (int band = 0; band < BandCount; ++band) {
    fell |= past[band] & (lowered[band] != shares[band]);
    shares[band] = past[band] ? lowered[band] : shares[band];
    // Kept as BandGains keeps it: a share this close to 1 is 1 there.
    madeFor_[ear][band] = !past[band]                 ? madeFor_[ear][band]
                          : lowered[band] > WholeShare ? Unmade
                                                       : outputs[band];
  }
  return fell;
}

void OutputLimiter::HoldNeighbours(int ear, std::array<double, BandCount>& gains) const {
  const auto& shares = share_[ear];
  if (!limitedBands_[ear] || std::all_of(shares.begin(), shares.end(), [](double share) { return share == 1.0; })) return;
  static const double step = std::pow(10.0, NeighbourStepDb / 20.0);
  std::array<double, BandCount> size{};
  for (int b = 0; b < BandCount; ++b) size[b] = std::abs(gains[b]);
  // Nothing is held while every band is within a step of both its
  // neighbours, as with nearly any fitting: a band further away is then
  // within as many steps, rounded as the most below rounds them (rounding
  // keeps the order of what it rounds).
  std::int64_t within = 1;
  for (int b = 1; b < BandCount; ++b) within &= (size[b] <= size[b - 1] * step) & (size[b - 1] <= size[b] * step);
  if (within != 0) return;
  // The most each band may have: a limited band's gain, a step more for
  // each band away from it; up the bands, then down. Each loop without a
  // branch on the gains.
  std::array<double, BandCount> own{}, most{};
  for (int b = 0; b < BandCount; ++b) own[b] = shares[b] < 1.0 ? size[b] : NoBandLimit;
  double carried = NoBandLimit;
  for (int b = 0; b < BandCount; ++b) {
    carried = std::min(carried * step, own[b]);
    most[b] = carried;
  }
  carried = NoBandLimit;
  for (int b = BandCount - 1; b >= 0; --b) {
    carried = std::min(carried * step, own[b]);
    most[b] = std::min(most[b], carried);
  }
  for (int b = 0; b < BandCount; ++b) {
    gains[b] = std::abs(gains[b]) > most[b] ? std::copysign(most[b], gains[b]) : gains[b];
  }
}

void OutputLimiter::Ceiling(int ear, float* samples, int count) {
  const float peak = ceilingPeak_[ear];
  if (peak == std::numeric_limits<float>::infinity()) return;
  float envelope = envelope_[ear];
  if (envelope <= peak) {
    // An envelope under the ceiling scales nothing, and one that rises past
    // it takes the sample that does: a stretch with no such sample passes
    // as it is.
    if (!AnyPast(samples, count, peak)) return;
  }
  // The scale is peak / envelope, made anew at each new peak and followed
  // from there as the envelope falls (growing by the inverse of the decay).
  float scale = scale_[ear];
  for (int i = 0; i < count; ++i) {
    const float size = std::abs(samples[i]), decayed = envelope * envelopeDecay_;
    if (size > decayed) {  // false for a NaN, which leaves the envelope as it was
      envelope = size;
      scale = peak / size;
    } else {
      envelope = decayed;
      scale *= envelopeGrowth_;
    }
    if (envelope > peak) samples[i] = std::clamp(samples[i] * scale, -peak, peak);
  }
  envelope_[ear] = envelope;
  scale_[ear] = std::min(scale, 1.0f);
}

}  // namespace varnholt::board
