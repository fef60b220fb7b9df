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

// The most a band next to a limited one may take over it, in dB, and as a
// factor.
constexpr double NeighbourStepDb = 20.0;
const double NeighbourStep = std::pow(10.0, NeighbourStepDb / 20.0);

// No output, for a share made for none (NaN equals nothing).
constexpr double Unmade = std::numeric_limits<double>::quiet_NaN();

// Whether any of `count` samples is larger than `peak` (positive) in size, a
// NaN included. Compared as the bits of their sizes, which order as the
// sizes do (a NaN above all), so that the compiler takes many at once:
// four, as the filter has just stored them (eight at once, AVX2's, wait for
// those stores, and cost more).
bool AnyPast(const float* samples, int count, float peak) {
  const std::int32_t most = std::bit_cast<std::int32_t>(peak);
  std::int32_t past = 0;
  for (int i = 0; i < count; ++i) past |= (std::bit_cast<std::int32_t>(samples[i]) & 0x7fffffff) > most;
  return past != 0;
}

// Four doubles side by side (GCC's vector extension): one AVX2 register, or
// two SSE2 ones. FourAt is the same, loaded from any double, FourAligned
// stored at the start of four bands of OutputLimiter::Bands.
using Four = double __attribute__((vector_size(4 * sizeof(double))));
using FourAt = double __attribute__((vector_size(4 * sizeof(double)), aligned(alignof(double)), may_alias));
using FourAligned = double __attribute__((vector_size(4 * sizeof(double)), may_alias));
// Lanes picked by __builtin_shuffle: 0-3 from its first vector, 4-7 from its second.
using FourLanes = std::int64_t __attribute__((vector_size(4 * sizeof(std::int64_t))));
static_assert(BinsPerBand == 4 && BandCount % 4 == 0);

// Eight floats side by side, and the same loaded from any float: four bins
// of a spectrum.
using EightFloats = float __attribute__((vector_size(8 * sizeof(float))));
using EightFloatsAt = float __attribute__((vector_size(8 * sizeof(float)), aligned(alignof(float)), may_alias));
// Four floats side by side, loaded from any float: two bins of a spectrum.
using FourFloatsAt = float __attribute__((vector_size(4 * sizeof(float)), aligned(alignof(float)), may_alias));

// What the limiter reads in bin powers (magnitude units squared), each
// group of four bands' bins from `groupBins(group, bins)`, bin i of the four
// bands side by side in bins[i]: per band, its band power (as BandPower
// sums it, bin by bin from 0), or that of the bins across one of its edges
// when higher (the lower edge's first), over the window's noise bandwidth
// the level squared. Four bands at once, each sum in its own lane; stored
// four at a time, as the per-band work below loads them (a load of four
// values stored one by one waits for those stores to be done). Always
// inlined, so that it is built for each processor its callers are.
template <typename GroupBins>
[[gnu::always_inline]] inline void ReadBands(GroupBins&& groupBins, OutputLimiter::Bands& readings) {
  constexpr int Groups = BandCount / 4;
  std::array<std::array<Four, BinsPerBand>, Groups> bins;
  for (int group = 0; group < Groups; ++group) groupBins(group, bins[group]);
  const Four none{};
  for (int group = 0; group < Groups; ++group) {
    Four sum = none;
    for (int i = 0; i < BinsPerBand; ++i) sum += bins[group][i];
    // The last bin of the band below each, and the first of the band above.
    const Four lastBelow =
        __builtin_shuffle(group > 0 ? bins[group - 1][3] : none, bins[group][3], FourLanes{3, 4, 5, 6});
    const Four firstAbove =
        __builtin_shuffle(bins[group][0], group + 1 < Groups ? bins[group + 1][0] : none, FourLanes{1, 2, 3, 4});
    Four below = lastBelow + bins[group][0], above = bins[group][3] + firstAbove;
    // The outer edges have no pair: 0, which a band's power is never below.
    if (group == 0) below[0] = 0.0;
    if (group + 1 == Groups) above[3] = 0.0;
    Four reading = sum < below ? below : sum;  // as std::max(sum, below)
    reading = reading < above ? above : reading;
    *reinterpret_cast<FourAligned*>(readings.data() + group * 4) = reading;
  }
}

// ReadBands from a block's mean bin powers: each band's four loaded at once,
// and four bands' transposed.
VARNHOLT_PROCESSOR_CLONES void Read(const OutputLimiter::FramePower& power, OutputLimiter::Bands& readings) {
  ReadBands(
      [&power](int group, std::array<Four, BinsPerBand>& bins) {
        std::array<Four, 4> band;
        for (int b = 0; b < 4; ++b) band[b] = *reinterpret_cast<const FourAt*>(power.data() + (group * 4 + b) * BinsPerBand);
        const Four even01 = __builtin_shuffle(band[0], band[1], FourLanes{0, 4, 2, 6});
        const Four odd01 = __builtin_shuffle(band[0], band[1], FourLanes{1, 5, 3, 7});
        const Four even23 = __builtin_shuffle(band[2], band[3], FourLanes{0, 4, 2, 6});
        const Four odd23 = __builtin_shuffle(band[2], band[3], FourLanes{1, 5, 3, 7});
        bins[0] = __builtin_shuffle(even01, even23, FourLanes{0, 1, 4, 5});
        bins[1] = __builtin_shuffle(odd01, odd23, FourLanes{0, 1, 4, 5});
        bins[2] = __builtin_shuffle(even01, even23, FourLanes{2, 3, 6, 7});
        bins[3] = __builtin_shuffle(odd01, odd23, FourLanes{2, 3, 6, 7});
      },
      readings);
}

// ReadBands from a frame's spectrum, bins 1..64 at `spectrum`, its squared
// magnitudes scaled by `powerScale`: each bin's power as the engine makes
// it, its parts squared in double and summed, then scaled. Two bins' parts
// at a time become doubles and are squared; the sums of neighbouring lanes
// of two bands are a bin of each, side by side (as SSE3's horizontal add
// makes them), and the halves of two such pairs a bin of four bands.
VARNHOLT_PROCESSOR_CLONES void Read(const std::complex<float>* spectrum, double powerScale,
                                    OutputLimiter::Bands& readings) {
  ReadBands(
      [spectrum, powerScale](int group, std::array<Four, BinsPerBand>& bins) {
        // Per band of the group, the squared parts of its bins 0 and 1, and of 2 and 3.
        std::array<std::array<Four, 2>, 4> squares;
        for (int b = 0; b < 4; ++b) {
          for (int half = 0; half < 2; ++half) {
            const auto parts = *reinterpret_cast<const FourFloatsAt*>(spectrum + (group * 4 + b) * BinsPerBand + 2 * half);
            // Widened lane by lane: GCC makes one conversion of this, where it
            // converts each half of __builtin_convertvector's apart.
            const Four wide{parts[0], parts[1], parts[2], parts[3]};
            squares[b][half] = wide * wide;
          }
        }
        for (int half = 0; half < 2; ++half) {
          // Bins 2·half and 2·half + 1 of bands 0 and 1, then of 2 and 3, in the lanes' order
          // band 0's, band 1's, band 0's next, band 1's next.
          const Four pair01 = __builtin_shuffle(squares[0][half], squares[1][half], FourLanes{0, 4, 2, 6}) +
                              __builtin_shuffle(squares[0][half], squares[1][half], FourLanes{1, 5, 3, 7});
          const Four pair23 = __builtin_shuffle(squares[2][half], squares[3][half], FourLanes{0, 4, 2, 6}) +
                              __builtin_shuffle(squares[2][half], squares[3][half], FourLanes{1, 5, 3, 7});
          bins[2 * half] = __builtin_shuffle(pair01, pair23, FourLanes{0, 1, 4, 5}) * powerScale;
          bins[2 * half + 1] = __builtin_shuffle(pair01, pair23, FourLanes{2, 3, 6, 7}) * powerScale;
        }
      },
      readings);
}

// Blocks in which an ear's limits are decided on in full, with no bound
// tried first, after its bound failed: a sound near or past its limits
// stays so for a while.
constexpr int BoundRestBlocks = 7;

// A sum of bin powers rounded in float and scaled up by this is no less
// than any band's reading of the same bins in double.
constexpr double SumRounding = 1.0 + 1e-4;

// At least the power of the bins 1..64 at `spectrum` together, as Read
// scales them (`powerScale`), whatever band reads them: summed in float,
// eight parts at once, and scaled up by SumRounding. A NaN or infinity when
// any part is one.
VARNHOLT_PROCESSOR_CLONES double TotalPower(const std::complex<float>* spectrum, double powerScale) {
  constexpr int Parts = 8, Sums = 4;
  static_assert(2 * BinCount % (Parts * Sums) == 0);
  std::array<EightFloats, Sums> sums{};
  for (int first = 0; first < 2 * BinCount; first += Parts * Sums) {
    for (int s = 0; s < Sums; ++s) {
      const EightFloats parts = *reinterpret_cast<const EightFloatsAt*>(spectrum + (first + s * Parts) / 2);
      sums[s] += parts * parts;
    }
  }
  const EightFloats sum = (sums[0] + sums[1]) + (sums[2] + sums[3]);
  float total = 0.0f;
  for (int i = 0; i < Parts; ++i) total += sum[i];
  return static_cast<double>(total) * powerScale * SumRounding;
}

// The same for a block's mean bin powers.
VARNHOLT_PROCESSOR_CLONES double TotalPower(const OutputLimiter::FramePower& power) {
  Four sum{};
  for (int bin = 0; bin < BinCount; bin += 4) sum += *reinterpret_cast<const FourAt*>(power.data() + bin);
  return ((sum[0] + sum[1]) + (sum[2] + sum[3])) * SumRounding;
}

// Whether no band of an ear with the inverses of its limits
// `inverseLimits` (0: none) can put out more than its limit with its
// gains `gains` times `shares`, whatever it reads up to `total`: true only
// when that is sure (false for a NaN anywhere).
VARNHOLT_PROCESSOR_CLONES bool NoneCanPass(const OutputLimiter::Bands& inverseLimits,
                                           const std::array<double, BandCount>& gains,
                                           const OutputLimiter::Bands& shares, double total) {
  std::int64_t within = 1;
  for (int band = 0; band < BandCount; ++band) {
    const double gain = gains[band] * shares[band];
    within &= gain * gain * inverseLimits[band] * total <= 1.0 ? 1 : 0;
  }
  return within != 0;
}

// Whether every share is 1: no band is limited, or letting go. Always
// inlined, so that it is built for each processor its callers are.
[[gnu::always_inline]] inline bool AllWhole(const OutputLimiter::Bands& shares) {
  std::int64_t whole = 1;
  for (int band = 0; band < BandCount; ++band) whole &= shares[band] == 1.0 ? 1 : 0;
  return whole != 0;
}

// The per-band work below runs over all 16 bands with no branch and no early
// exit, as selections between values worked out for every band, so that the
// compiler takes four bands at once (AVX2) or two.
using Bands = OutputLimiter::Bands;
using Gains = OutputLimiter::Gains;

// Whether a band's share stays as it is at a block's end: the band has no
// limit; or it is under its limit and not limited; or held right at the
// limit by the share in use, as a steady sound is; or it puts out the very
// output its share was made for.
inline bool ShareStays(double limit, double output, double share, double madeFor) {
  const double held = output * share * share;
  return (limit == NoBandLimit) | ((output <= limit) & (share == 1.0)) |
         ((held <= limit) & (held >= limit * HeldAtTheLimit)) | (output == madeFor);
}

using Shares = OutputLimiter::Shares;

// OutputLimiter::BandGains for an ear with band limits `limits` (band
// powers) and its shares `now`, before the neighbours' hold: a band reads
// `readings`, or `first` where higher. When some share changes, the next
// shares into `next` and true. The gains after the shares into `applied`.
// `next` and `applied` are never any of the others (__restrict), so that
// the compiler neither checks for an overlap nor keeps a version for one
// that goes band by band.
VARNHOLT_PROCESSOR_CLONES bool DecideShares(const Bands& limits, const Gains& gains, const Bands& readings,
                                            const Bands& first, double releaseStep, const Shares& now,
                                            Shares& __restrict next, Bands& __restrict applied) {
  // Squared: the band's output power against its limit's; and whether its
  // share stays, as all bits set or none.
  Bands outputs;
  alignas(Bands) std::array<std::int64_t, BandCount> stays;
  std::int64_t changing = 0;
  for (int band = 0; band < BandCount; ++band) {
    outputs[band] = std::max(readings[band], first[band]) * gains[band] * gains[band];
    stays[band] = ShareStays(limits[band], outputs[band], now.share[band], now.madeFor[band]) ? -1 : 0;
    changing |= ~stays[band];
  }
  // When every share stays, as on a sound under its limits or one held
  // steady, that is all; else each band's next share, its square root
  // worked out whether it is kept or not.
  if (changing == 0) {
    for (int band = 0; band < BandCount; ++band) applied[band] = gains[band] * now.share[band];
    return false;
  }
  for (int band = 0; band < BandCount; ++band) {
    const double limit = limits[band], output = outputs[band], share = now.share[band], made = now.madeFor[band];
    const double root = std::sqrt(limit / output);
    const double wanted = output > limit ? root : 1.0;
    const double released = share + (wanted - share) * releaseStep;
    const double lowered = wanted < share ? wanted : released;
    const double whole = lowered > WholeShare ? 1.0 : lowered;
    const double madeNow = (output > limit) & (whole == root) ? output : Unmade;
    next.madeFor[band] = stays[band] != 0 ? made : madeNow;
    next.share[band] = stays[band] != 0 ? share : whole;
  }
  for (int band = 0; band < BandCount; ++band) applied[band] = gains[band] * next.share[band];
  return true;
}

// OutputLimiter::Attack for an ear with band limits `limits` and its shares
// `now`, before the neighbours' hold: a band past its limit with the share
// in use (never one without a limit), other than by the rounding of a share
// made for its very output, gets the share that holds it there. When a band
// is so past, the next shares into `next` and true; `fell` whether a share
// fell, and when one did, the gains after the shares into `applied`. As
// DecideShares, `next` and `applied` are never any of the others.
VARNHOLT_PROCESSOR_CLONES bool LowerShares(const Bands& limits, const Gains& gains, const Bands& readings,
                                           const Shares& now, Shares& __restrict next, Bands& __restrict applied,
                                           bool& fell) {
  Bands outputs;
  std::int64_t anyPast = 0;
  for (int band = 0; band < BandCount; ++band) {
    outputs[band] = readings[band] * gains[band] * gains[band];
    const double share = now.share[band];
    anyPast |= (outputs[band] * share * share > limits[band]) & (outputs[band] != now.madeFor[band]) ? 1 : 0;
  }
  fell = false;
  if (anyPast == 0) return false;
  for (int band = 0; band < BandCount; ++band) {
    const double limit = limits[band], output = outputs[band], share = now.share[band], made = now.madeFor[band];
    const bool past = (output * share * share > limit) & (output != made);
    const double lowered = std::sqrt(limit / output);
    next.share[band] = past ? lowered : share;
    // Kept as DecideShares keeps it: a share this close to 1 is 1 there.
    const double madeNow = lowered > WholeShare ? Unmade : output;
    next.madeFor[band] = past ? madeNow : made;
  }
  // A share is never NaN, so one that is not as it was fell.
  std::int64_t lower = 0;
  for (int band = 0; band < BandCount; ++band) lower |= next.share[band] != now.share[band] ? 1 : 0;
  fell = lower != 0;
  for (int band = 0; band < BandCount; ++band) applied[band] = gains[band] * next.share[band];
  return true;
}

// Whether OutputLimiter::HoldNeighbours holds nothing with an ear's shares
// and gains: no band is limited (every share 1), or every band is within a
// step of both its neighbours, as with nearly any fitting (a band further
// away is then within as many steps, rounded as the most HoldNeighbours
// works out rounds them: rounding keeps the order of what it rounds). The
// gains have only just been stored four at a time, so they are loaded so,
// and each band's lower neighbour taken from the lanes (a load across two
// such stores waits for both).
VARNHOLT_PROCESSOR_CLONES bool NothingToHold(const Bands& shares, const Bands& gains) {
  if (AllWhole(shares)) return true;
  constexpr int Groups = BandCount / 4;
  std::array<Four, Groups> size;
  for (int group = 0; group < Groups; ++group) {
    const Four gain = *reinterpret_cast<const FourAt*>(gains.data() + group * 4);
    size[group] = gain < 0.0 ? -gain : gain;
  }
  FourLanes within = ~FourLanes{};  // all lanes' bits set: true
  for (int group = 0; group < Groups; ++group) {
    // The band below each; band 0 has none, and is taken as its own.
    const Four below = __builtin_shuffle(group > 0 ? size[group - 1] : size[group], size[group],
                                         group > 0 ? FourLanes{3, 4, 5, 6} : FourLanes{4, 4, 5, 6});
    within &= (size[group] <= below * NeighbourStep) & (below <= size[group] * NeighbourStep);
  }
  return (within[0] & within[1] & within[2] & within[3]) != 0;
}

}  // namespace

OutputLimiter::OutputLimiter() {
  for (int e = 0; e < 2; ++e) InUse(e).share.fill(1.0);
  SetRelease(0);
  Set(OutputLimits{});
}

void OutputLimiter::Set(const OutputLimits& limits) {
  limits_ = limits;
  for (int e = 0; e < 2; ++e) InUse(e).madeFor.fill(Unmade);
  for (int e = 0; e < 2; ++e) {
    limitedBands_[e] = false;
    for (int b = 0; b < BandCount; ++b) {
      const double dbSpl = limits.bandDbSpl[e][b];
      limitPower_[e][b] =
          dbSpl == NoBandLimit ? NoBandLimit : BandPowerOf(std::pow(10.0, (dbSpl + LevelOffsetDb) / 20.0));
      inverseLimitPower_[e][b] = 1.0 / limitPower_[e][b];
      limitedBands_[e] = limitedBands_[e] || dbSpl != NoBandLimit;
      if (dbSpl == NoBandLimit) InUse(e).share[b] = 1.0;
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

void OutputLimiter::BandGains(int ear, const Gains& gains, const FramePower& blockPower, Gains& applied) {
  const bool attacked = attacked_[ear], firstRead = firstRead_[ear];
  attacked_[ear] = firstRead_[ear] = false;
  if (!limitedBands_[ear]) {
    applied = gains;
    return;
  }
  // With every share 1 and no band able to reach its limit on what the
  // block and its first frame hold, every share stays 1, as deciding would
  // keep it. When that fails, it is not tried again for a while.
  if (boundRest_[ear] > 0) {
    --boundRest_[ear];
  } else {
    const double total = std::max(TotalPower(blockPower), attacked ? firstTotal_[ear] : 0.0);
    if (AllWhole(InUse(ear).share) && NoneCanPass(inverseLimitPower_[ear], gains, InUse(ear).share, total)) {
      applied = gains;
      return;
    }
    boundRest_[ear] = BoundRestBlocks;
  }
  // Attack did not read the first frame when no band could pass on it: it does now.
  if (attacked && !firstRead) Read(firstFrame_[ear], firstScale_, first_[ear]);
  static constexpr Bands nothingRead{};
  Bands readings, held;
  Read(blockPower, readings);
  if (DecideShares(limitPower_[ear], gains, readings, attacked ? first_[ear] : nothingRead, releaseStep_, InUse(ear),
                   Next(ear), held)) {
    inUse_[ear] = 1 - inUse_[ear];
  }
  HoldNeighbours(ear, held);
  applied = held;
}

bool OutputLimiter::Attack(int ear, const Gains& gains, const std::complex<float>* firstFrame, double powerScale,
                           Gains& applied) {
  attacked_[ear] = true;
  firstFrame_[ear] = firstFrame;
  firstScale_ = powerScale;
  // Nearly always, with limits above the sound: no band can pass on this
  // frame (tried unless BandGains' bound failed of late).
  firstRead_[ear] = false;
  if (boundRest_[ear] == 0) {
    firstTotal_[ear] = TotalPower(firstFrame, powerScale);
    if (NoneCanPass(inverseLimitPower_[ear], gains, InUse(ear).share, firstTotal_[ear])) return false;
  }
  Read(firstFrame, powerScale, first_[ear]);
  firstRead_[ear] = true;
  Bands held;
  bool fell = false;
  if (LowerShares(limitPower_[ear], gains, first_[ear], InUse(ear), Next(ear), held, fell)) {
    inUse_[ear] = 1 - inUse_[ear];
  }
  if (!fell) return false;
  HoldNeighbours(ear, held);
  applied = held;
  return true;
}

void OutputLimiter::HoldNeighbours(int ear, Bands& gains) const {
  const auto& shares = InUse(ear).share;
  if (NothingToHold(shares, gains)) return;
  std::array<double, BandCount> size{};
  for (int b = 0; b < BandCount; ++b) size[b] = std::abs(gains[b]);
  // The most each band may have: a limited band's gain, a step more for
  // each band away from it; up the bands, then down. Each loop without a
  // branch on the gains.
  std::array<double, BandCount> own{}, most{};
  for (int b = 0; b < BandCount; ++b) own[b] = shares[b] < 1.0 ? size[b] : NoBandLimit;
  double carried = NoBandLimit;
  for (int b = 0; b < BandCount; ++b) {
    carried = std::min(carried * NeighbourStep, own[b]);
    most[b] = carried;
  }
  carried = NoBandLimit;
  for (int b = BandCount - 1; b >= 0; --b) {
    carried = std::min(carried * NeighbourStep, own[b]);
    most[b] = std::min(most[b], carried);
  }
  for (int b = 0; b < BandCount; ++b) {
    gains[b] = std::abs(gains[b]) > most[b] ? std::copysign(most[b], gains[b]) : gains[b];
  }
}

void OutputLimiter::Ceiling(int ear, float* samples, int count, float largest) {
  const float peak = ceilingPeak_[ear];
  if (peak == std::numeric_limits<float>::infinity()) return;
  float envelope = envelope_[ear];
  if (envelope <= peak) {
    // An envelope under the ceiling scales nothing, and one that rises past
    // it takes the sample that does: a stretch with no such sample passes
    // as it is. `largest` says so for nearly every stretch at once (a NaN is
    // not at most the peak).
    if (largest <= peak || !AnyPast(samples, count, peak)) return;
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
