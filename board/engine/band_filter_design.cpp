// SPDX-License-Identifier: GPL-3.0-or-later
// Built with -ffast-math (board/CMakeLists.txt) so that the loops over the
// spectrum call the C library's vector logarithm, sine and cosine, eight
// values at a time with AVX2 (processor_clones.h); every value they take is
// finite.
#include "board/engine/band_filter_design.h"

#include <algorithm>
#include <cmath>

#include "board/engine/band_level.h"
#include "board/engine/complex_fft.h"
#include "board/engine/processor_clones.h"
#include "board/engine/real_fft.h"

namespace varnholt::board {

namespace {

// Bins of a real spectrum over `points`, 0 to points / 2.
constexpr int BinsOf(int points) { return points / 2 + 1; }
// Room for the bins of either size, a whole number of eight-float vectors,
// so that every row of a table starts aligned.
constexpr int MostBins = (BinsOf(FullDesignPoints) + 7) / 8 * 8;

// Lags either side of the centre of the overlap-add's filter.
constexpr int ReachLags = FrameSize - 1;
static_assert(2 * ReachLags + 1 <= ShortDesignPoints);

// Smallest magnitude the design takes a log of: 200 dB under gain 1, so a
// band at gain 0 stays silent as far as a float can tell.
constexpr float SmallestMagnitude = 1e-10f;

// Band (0-based) of a frame's FFT bin k (0..64); the DC bin follows band 1.
constexpr int BandOfFftBin(int k) { return k == 0 ? 0 : BandOfBin(k - 1); }

// The taper the overlap-add puts on a filter: the correlation of the
// analysis and synthesis windows at lags 0..ReachLags, 1 at lag 0 (the
// squared window sums to 1 at the hop), divided by the 128 points the
// inverse FFT of the gains is scaled by.
std::array<float, ReachLags + 1> LagTaper() {
  std::array<float, ReachLags + 1> c{};
  const auto& window = SqrtHannWindow();
  for (int lag = 0; lag <= ReachLags; ++lag) {
    double sum = 0.0;
    for (int t = lag; t < FrameSize; ++t) sum += static_cast<double>(window[t]) * window[t - lag];
    c[lag] = static_cast<float>(lag == 0 ? 1.0 : sum / HopSize) / RealFft::Size;
  }
  return c;
}

// Per band, the spectrum over `Points` (real: the response is zero-phase)
// of the overlap-add's filter with gain 1 in the band's bins and 0
// elsewhere. Its 255 taps fit either size without wrapping round, so the
// short table is every other bin of the full one.
struct alignas(32) BandSpectra : std::array<std::array<float, MostBins>, BandCount> {};
template <int Points>
const BandSpectra& BandResponses() {
  static const BandSpectra responses = [] {
    BandSpectra spectra{};
    RealFft frame;
    ComplexFft fft(Points);
    const auto taper = LagTaper();
    for (int band = 0; band < BandCount; ++band) {
      // The gains' zero-phase impulse response, one period of it.
      for (int k = 0; k < RealFft::SpectrumSize; ++k) frame.Spectrum()[k] = BandOfFftBin(k) == band ? 1.0f : 0.0f;
      frame.Inverse();
      const float* period = frame.Time();
      // About lag 0, tapered.
      float* time = fft.InReal();
      std::fill(time, time + Points, 0.0f);
      std::fill(fft.InImag(), fft.InImag() + Points, 0.0f);
      time[0] = period[0] * taper[0];
      for (int lag = 1; lag <= ReachLags; ++lag) {
        time[lag] = period[lag] * taper[lag];
        time[Points - lag] = period[RealFft::Size - lag] * taper[lag];
      }
      fft.Forward();
      std::copy(fft.OutReal(), fft.OutReal() + BinsOf(Points), spectra[band].begin());
    }
    return spectra;
  }();
  return responses;
}

// The short design's bounds as factors of gain, so that the rule takes no
// logarithm per design.
const float ShortDesignStep = std::pow(10.0f, ShortDesignStepDb / 20.0f);
const float ShortDesignSpread = std::pow(10.0f, ShortDesignSpreadDb / 20.0f);

// Whether `gains` keep within the short design's bounds, without a branch
// per band. Silent bands are equal to each other and endlessly far from
// sounding ones.
bool WithinShortDesign(const BandFilterDesign::BandGains& gains) {
  float least = gains[0], most = gains[0];
  bool gentle = true;
  for (int band = 1; band < BandCount; ++band) {
    const float low = std::min(gains[band - 1], gains[band]), high = std::max(gains[band - 1], gains[band]);
    gentle &= high <= low * ShortDesignStep;
    least = std::min(least, gains[band]);
    most = std::max(most, gains[band]);
  }
  return gentle && most <= least * ShortDesignSpread;
}

}  // namespace

int DesignPointsFor(const std::array<BandFilterDesign::BandGains, 2>& gains) {
  return WithinShortDesign(gains[0]) && WithinShortDesign(gains[1]) ? ShortDesignPoints : FullDesignPoints;
}

namespace {

// Per ear the magnitude response, its logarithm, the minimum phase and its
// cosine and sine, as long as the full design needs; aligned for the vector
// functions.
struct Spectra {
  using Spectrum = std::array<float, MostBins>;
  alignas(32) std::array<Spectrum, 2> magnitude{}, logMagnitude{}, phase{}, cosine{}, sine{};
};

// The loops of a design, each over arrays that do not overlap (so that the
// compiler takes eight bins at once without checking), built into the
// design of each size and processor (VARNHOLT_PROCESSOR_CLONES below).
#define VARNHOLT_DESIGN_LOOP [[gnu::always_inline]] inline

// The overlap-add's magnitude response: the band responses weighed by the
// gains (the sum is real, its size the magnitude); summed bin by bin.
template <int Points>
VARNHOLT_DESIGN_LOOP void Magnitude(const BandFilterDesign::BandGains& gains, const BandSpectra& responses,
                                    float* __restrict magnitude) {
  for (int k = 0; k < BinsOf(Points); ++k) {
    float sum = 0.0f;
    for (int band = 0; band < BandCount; ++band) sum += gains[band] * responses[band][k];
    magnitude[k] = std::max(std::abs(sum), SmallestMagnitude);
  }
}

template <int Points>
VARNHOLT_DESIGN_LOOP void Logarithm(const float* __restrict magnitude, float* __restrict log) {
  for (int k = 0; k < BinsOf(Points); ++k) log[k] = std::log(magnitude[k]);
}

// An even spectrum over Points from its bins 0 to Points / 2.
template <int Points>
VARNHOLT_DESIGN_LOOP void EvenSpectrum(const float* __restrict bins, float* __restrict spectrum) {
  for (int k = 0; k < BinsOf(Points); ++k) spectrum[k] = bins[k];
  for (int k = 1; k < Points / 2; ++k) spectrum[Points - k] = bins[k];
}

// A real cepstrum from the unscaled inverse transform, folded onto positive
// quefrencies (an even sequence's minimum-phase part).
template <int Points>
VARNHOLT_DESIGN_LOOP void FoldedCepstrum(const float* __restrict transform, float* __restrict folded) {
  constexpr int half = Points / 2;
  constexpr float scale = 1.0f / Points;
  folded[0] = transform[0] * scale;
  for (int n = 1; n < half; ++n) folded[n] = transform[n] * (2.0f * scale);
  folded[half] = transform[half] * scale;
  for (int n = half + 1; n < Points; ++n) folded[n] = 0.0f;
}

// Each ear's phase from the joint transform of both folded cepstra, which
// is left log magnitude + i left phase + i (right log magnitude + i right
// phase): what it holds beyond the other ear's log magnitude.
template <int Points>
VARNHOLT_DESIGN_LOOP void Phases(const float* __restrict real, const float* __restrict imag,
                                 const float* __restrict leftLog, const float* __restrict rightLog,
                                 float* __restrict leftPhase, float* __restrict rightPhase) {
  for (int k = 0; k < BinsOf(Points); ++k) {
    leftPhase[k] = imag[k] - rightLog[k];
    rightPhase[k] = leftLog[k] - real[k];
  }
}

// Sine and cosine in loops of their own: the compiler would otherwise take
// both at once with a function that has no vector form. At 0 and half the
// rate the phase is 0 (so the taps are real); what the sums leave there is
// rounding.
template <int Points>
VARNHOLT_DESIGN_LOOP void CosineAndSine(const float* __restrict phase, float* __restrict cosine,
                                        float* __restrict sine) {
  for (int k = 0; k < BinsOf(Points); ++k) cosine[k] = std::cos(phase[k]);
  for (int k = 0; k < BinsOf(Points); ++k) sine[k] = std::sin(phase[k]);
  cosine[0] = cosine[Points / 2] = 1.0f;
  sine[0] = sine[Points / 2] = 0.0f;
}

// Each ear's minimum-phase spectrum (its magnitude times the cosine and sine
// of its phase), both as one: left + i right, each with its mirror image,
// whose inverse transform holds the left taps in its real part and the
// right ones in its imaginary.
template <int Points>
VARNHOLT_DESIGN_LOOP void JointSpectrum(const float* __restrict leftM, const float* __restrict leftCos,
                                        const float* __restrict leftSin, const float* __restrict rightM,
                                        const float* __restrict rightCos, const float* __restrict rightSin,
                                        float* __restrict real, float* __restrict imag) {
  constexpr int half = Points / 2;
  for (int k = 0; k <= half; ++k) {
    real[k] = leftM[k] * leftCos[k] - rightM[k] * rightSin[k];
    imag[k] = leftM[k] * leftSin[k] + rightM[k] * rightCos[k];
  }
  for (int k = 1; k < half; ++k) {
    real[Points - k] = leftM[k] * leftCos[k] + rightM[k] * rightSin[k];
    imag[Points - k] = rightM[k] * rightCos[k] - leftM[k] * leftSin[k];
  }
}

// The first FilterTaps points of the unscaled inverse transform as taps, the
// last one first.
template <int Points>
VARNHOLT_DESIGN_LOOP void ReversedTaps(const float* __restrict transform, float* __restrict taps) {
  constexpr float scale = 1.0f / Points;
  for (int n = 0; n < FilterTaps; ++n) taps[FilterTaps - 1 - n] = transform[n] * scale;
}

void SingleTap(float gain, BandFilterDesign::Taps& taps) {
  taps.fill(0.0f);
  taps[FilterTaps - 1] = gain;
}

// The design over Points, both ears through `fft` (of that size).
template <int Points>
VARNHOLT_DESIGN_LOOP void DesignOver(const std::array<BandFilterDesign::BandGains, 2>& gains, ComplexFft& fft,
                                     Spectra& s, std::array<BandFilterDesign::Taps, 2>& taps) {
  const BandSpectra& responses = BandResponses<Points>();
  // Both ears' log magnitudes as one spectrum, the left the real part, the
  // right the imaginary; each is even, so its transform is real: the left's
  // cepstrum comes out as the real part, the right's as the imaginary.
  const std::array<float*, 2> in{fft.InReal(), fft.InImag()};
  const std::array<const float*, 2> out{fft.OutReal(), fft.OutImag()};
  for (int e = 0; e < 2; ++e) {
    Magnitude<Points>(gains[e], responses, s.magnitude[e].data());
    Logarithm<Points>(s.magnitude[e].data(), s.logMagnitude[e].data());
    EvenSpectrum<Points>(s.logMagnitude[e].data(), in[e]);
  }
  fft.Inverse();
  for (int e = 0; e < 2; ++e) FoldedCepstrum<Points>(out[e], in[e]);
  // Back to spectra: their exponentials are the minimum-phase responses.
  // Their real parts are the log magnitudes again (the folding kept the
  // cepstra's even parts), so only the phases are new.
  fft.Forward();
  Phases<Points>(out[0], out[1], s.logMagnitude[0].data(), s.logMagnitude[1].data(), s.phase[0].data(),
                 s.phase[1].data());
  for (int e = 0; e < 2; ++e) CosineAndSine<Points>(s.phase[e].data(), s.cosine[e].data(), s.sine[e].data());
  JointSpectrum<Points>(s.magnitude[0].data(), s.cosine[0].data(), s.sine[0].data(), s.magnitude[1].data(),
                        s.cosine[1].data(), s.sine[1].data(), in[0], in[1]);
  fft.Inverse();
  for (int e = 0; e < 2; ++e) ReversedTaps<Points>(out[e], taps[e].data());
}

VARNHOLT_PROCESSOR_CLONES void ShortDesign(const std::array<BandFilterDesign::BandGains, 2>& gains, ComplexFft& fft,
                                           Spectra& s, std::array<BandFilterDesign::Taps, 2>& taps) {
  DesignOver<ShortDesignPoints>(gains, fft, s, taps);
}

VARNHOLT_PROCESSOR_CLONES void FullDesign(const std::array<BandFilterDesign::BandGains, 2>& gains, ComplexFft& fft,
                                          Spectra& s, std::array<BandFilterDesign::Taps, 2>& taps) {
  DesignOver<FullDesignPoints>(gains, fft, s, taps);
}

#undef VARNHOLT_DESIGN_LOOP

}  // namespace

// The cepstrum's transforms at either size, and the spectra between them.
struct BandFilterDesign::Work {
  ComplexFft shortFft{ShortDesignPoints};
  ComplexFft fullFft{FullDesignPoints};
  Spectra spectra;
};

BandFilterDesign::BandFilterDesign() : work_(std::make_unique<Work>()) {
  BandResponses<ShortDesignPoints>();
  BandResponses<FullDesignPoints>();
}
BandFilterDesign::~BandFilterDesign() = default;

void BandFilterDesign::Design(const std::array<BandGains, 2>& gains, std::array<Taps, 2>& taps) {
  DesignOver(DesignPointsFor(gains), gains, taps);
}

void BandFilterDesign::DesignOver(int points, const std::array<BandGains, 2>& gains, std::array<Taps, 2>& taps) {
  // One gain for every frequency: no filtering, no delay.
  std::array<bool, 2> flat{};
  for (int e = 0; e < 2; ++e) {
    flat[e] = std::all_of(gains[e].begin(), gains[e].end(), [&](float g) { return g == gains[e][0]; });
  }
  if (!flat[0] || !flat[1]) {
    if (points == ShortDesignPoints) {
      ShortDesign(gains, work_->shortFft, work_->spectra, taps);
    } else {
      FullDesign(gains, work_->fullFft, work_->spectra, taps);
    }
  }
  for (int e = 0; e < 2; ++e) {
    if (flat[e]) SingleTap(gains[e][0], taps[e]);
  }
}

}  // namespace varnholt::board
