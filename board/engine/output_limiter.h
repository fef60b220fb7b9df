// SPDX-License-Identifier: GPL-3.0-or-later
// The output limits (output_limits.h) at work in the engine: after the
// compressor's gain, per ear and band a limiter that lowers the band's gain
// at once (at the end of each block from the block, and at its middle from
// the first of its frames) when the band would put out more than its limit,
// and lets it back with the compressor's release time; then, sample by
// sample, the ceiling.
//
// The band's level the limiter reads is the band level rule's
// (band_level.h), or, when higher, that of the pair of bins across either of
// its edges: a tone between two bands shares its power out between them, so
// each band alone reads it up to 3 dB low, while the pair reads it whole.
// A spread sound (noise, speech) reads its band level.
#pragma once

#include <array>
#include <complex>
#include <cstdint>

#include "board/engine/output_limits.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::board {

class OutputLimiter {
 public:
  // A fresh board's limits: no band limit, the default ceiling.
  OutputLimiter();

  void Set(const OutputLimits& limits);
  const OutputLimits& Limits() const { return limits_; }
  // The compressor's release time in blocks (0 or less: immediate).
  void SetRelease(std::int32_t releaseBlocks);

  // Whether `ear` has a band limit at all.
  bool LimitsBands(int ear) const { return limitedBands_[ear]; }
  // The bin powers of one analysis frame, or a block's mean: bins 1..64 at
  // 0..63, in magnitude units squared.
  using FramePower = std::array<double, BinCount>;
  // Per band, gains as factors.
  using Gains = std::array<double, BandCount>;
  // Per band, as the limiter keeps and works out its values: aligned so that
  // four bands are stored at once as they are loaded (GCC stores four
  // doubles it does not know to be so aligned as two halves, and a load of
  // four across two such stores waits for both).
  struct alignas(4 * sizeof(double)) Bands : std::array<double, BandCount> {};
  // Per band: the share of the compressor's gain let through, and the band's
  // output power (readings times the compressor's gain squared) for which
  // that share was made as the root of its limit over it, or NaN. A share so
  // made can leave that output a rounding past the limit; deciding anew on
  // the same output keeps it, so BandGains and Attack take it as held and
  // work nothing out.
  struct Shares {
    Bands share, madeFor;
  };

  // At the middle of a block, for an ear with band limits, from its first
  // frame alone (its spectrum's bins 1..64 at `firstFrame`, whose squared
  // magnitudes times `powerScale` are its bin powers as FramePower holds
  // them): lowers the share of each band that frame finds past its limit
  // with the compressor's gains `gains` (attack only; BandGains at the
  // block's end decides as ever). The spectrum must stay as it is until
  // then: BandGains may read it. When a share fell, the ear's gains after
  // the limiter, as BandGains makes them, into `applied`, and true.
  bool Attack(int ear, const Gains& gains, const std::complex<float>* firstFrame, double powerScale, Gains& applied);
  // At a block's end, from the block's mean bin powers `blockPower`: the
  // gains `gains` (the compressor's) of the ear's bands, each made to keep
  // its band at its limit, into `applied`; the bands next to a limited band
  // then kept within NeighbourStepDb of its gain (further bands within as
  // many steps), so that the filter, which cannot hold a steeper step
  // between bands, does not let their gain leak into it. A band reads at
  // least what the block's first frame read if Attack read it, so that the
  // block's end never lets go of what its middle held. Once per block.
  void BandGains(int ear, const Gains& gains, const FramePower& blockPower, Gains& applied);
  // Holds `count` output samples of `ear` within its ceiling; `largest` is
  // at least the largest of their sizes (a NaN when one is NaN), as the
  // filter that formed them found it.
  void Ceiling(int ear, float* samples, int count, float largest);
  // The peak the ceiling lets through, in sample units (infinity: none).
  float CeilingPeak(int ear) const { return ceilingPeak_[ear]; }

 private:
  OutputLimits limits_;
  // Per ear and band: the limit as a band power in magnitude units squared
  // (infinity: none).
  std::array<Bands, 2> limitPower_{};
  // Their inverses (0: none).
  std::array<Bands, 2> inverseLimitPower_{};
  // Per ear, two: those in use (inUse_), and those a decision makes the next
  // ones into, in use from then on, so that shares are stored once, four
  // bands at a time, and never copied.
  std::array<std::array<Shares, 2>, 2> shares_{};
  std::array<int, 2> inUse_{};
  // Per ear, for the block's first frame: whether Attack saw it in this
  // block, where, its power scale and its TotalPower; whether Attack read its
  // bands (it need not when no band could pass on it), and what it read.
  std::array<bool, 2> attacked_{};
  std::array<const std::complex<float>*, 2> firstFrame_{};
  double firstScale_ = 1.0;
  std::array<double, 2> firstTotal_{};
  std::array<bool, 2> firstRead_{};
  std::array<Bands, 2> first_{};
  // Per ear: blocks to go before a bound on its readings is tried again.
  std::array<int, 2> boundRest_{};
  std::array<bool, 2> limitedBands_{};
  double releaseStep_ = 1.0;
  std::array<float, 2> ceilingPeak_{}, envelope_{}, scale_{1.0f, 1.0f};
  float envelopeDecay_ = 0.0f, envelopeGrowth_ = 1.0f;

  const Shares& InUse(int ear) const { return shares_[ear][inUse_[ear]]; }
  Shares& InUse(int ear) { return shares_[ear][inUse_[ear]]; }
  Shares& Next(int ear) { return shares_[ear][1 - inUse_[ear]]; }
  // The neighbours' hold of BandGains on an ear's gains `gains` after its
  // shares.
  void HoldNeighbours(int ear, Bands& gains) const;
};

}  // namespace varnholt::board
