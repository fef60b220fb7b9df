// SPDX-License-Identifier: GPL-3.0-or-later
// Built with -ffast-math (board/CMakeLists.txt) so that the loops over the
// spectrum call the C library's vector logarithm, sine and cosine, eight
// values at a time with AVX2 (processor_clones.h); every value they take is
// finite.
#include "board/engine/band_filter_design.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "board/engine/band_level.h"
#include "board/engine/complex_fft.h"
#include "board/engine/processor_clones.h"
#include "board/engine/real_fft.h"

namespace varnholt::board {

namespace {

constexpr int Bins = DesignPoints / 2 + 1;

// Lags either side of the centre of the overlap-add's filter.
constexpr int ReachLags = FrameSize - 1;
static_assert(2 * ReachLags + 1 <= DesignPoints);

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

// Per band, the spectrum (real: the response is zero-phase) of the
// overlap-add's filter with gain 1 in the band's bins and 0 elsewhere.
using BandSpectra = std::array<std::array<float, Bins>, BandCount>;
const BandSpectra& BandResponses() {
  static const BandSpectra responses = [] {
    BandSpectra spectra{};
    RealFft frame;
    ComplexFft fft(DesignPoints);
    const auto taper = LagTaper();
    for (int band = 0; band < BandCount; ++band) {
      // The gains' zero-phase impulse response, one period of it.
      for (int k = 0; k < RealFft::SpectrumSize; ++k) frame.Spectrum()[k] = BandOfFftBin(k) == band ? 1.0f : 0.0f;
      frame.Inverse();
      const float* period = frame.Time();
      // About lag 0, tapered.
      std::complex<float>* time = fft.In();
      std::fill(time, time + DesignPoints, 0.0f);
      time[0] = period[0] * taper[0];
      for (int lag = 1; lag <= ReachLags; ++lag) {
        time[lag] = period[lag] * taper[lag];
        time[DesignPoints - lag] = period[RealFft::Size - lag] * taper[lag];
      }
      fft.Forward();
      for (int k = 0; k < Bins; ++k) spectra[band][k] = fft.Out()[k].real();
    }
    return spectra;
  }();
  return responses;
}

}  // namespace

struct BandFilterDesign::Work {
  ComplexFft fft{DesignPoints};
  // Per ear the magnitude response, and the minimum phase apart from the
  // spectrum, for the vector functions.
  alignas(32) std::array<std::array<float, Bins>, 2> magnitude{}, phase{}, sine{};
};

BandFilterDesign::BandFilterDesign() : work_(std::make_unique<Work>()) { BandResponses(); }
BandFilterDesign::~BandFilterDesign() = default;

VARNHOLT_PROCESSOR_CLONES void BandFilterDesign::Design(const std::array<BandGains, 2>& gains,
                                                        std::array<Taps, 2>& taps) {
  // One gain for every frequency: no filtering, no delay.
  std::array<bool, 2> flat{};
  for (int e = 0; e < 2; ++e) {
    flat[e] = std::all_of(gains[e].begin(), gains[e].end(), [&](float g) { return g == gains[e][0]; });
    if (flat[e]) {
      taps[e].fill(0.0f);
      taps[e][FilterTaps - 1] = gains[e][0];
    }
  }
  if (flat[0] && flat[1]) return;

  const BandSpectra& responses = BandResponses();
  auto& magnitude = work_->magnitude;
  auto& phase = work_->phase;
  auto& sine = work_->sine;
  for (int e = 0; e < 2; ++e) {
    // The overlap-add's magnitude response: the band responses weighed by
    // the gains (the sum is real, its size the magnitude).
    // (Summed bin by bin: the compiler takes eight bins at once.)
    auto& m = magnitude[e];
    for (int k = 0; k < Bins; ++k) {
      float sum = 0.0f;
      for (int band = 0; band < BandCount; ++band) sum += gains[e][band] * responses[band][k];
      m[k] = std::max(std::abs(sum), SmallestMagnitude);
    }
    for (int k = 0; k < Bins; ++k) phase[e][k] = std::log(m[k]);
  }
  // Both ears' log magnitudes as one spectrum (each even, so its transform
  // is real: the left's cepstrum comes out as the real part, the right's as
  // the imaginary).
  ComplexFft& fft = work_->fft;
  std::complex<float>* in = fft.In();
  const std::complex<float>* out = fft.Out();
  for (int k = 0; k < Bins; ++k) in[k] = {phase[0][k], phase[1][k]};
  for (int k = Bins; k < DesignPoints; ++k) in[k] = in[DesignPoints - k];
  fft.Inverse();
  // The real cepstra, folded onto positive quefrencies.
  constexpr int half = DesignPoints / 2;
  constexpr float scale = 1.0f / DesignPoints;
  in[0] = out[0] * scale;
  for (int n = 1; n < half; ++n) in[n] = out[n] * (2.0f * scale);
  in[half] = out[half] * scale;
  std::fill(in + half + 1, in + DesignPoints, 0.0f);
  // Back to spectra: their exponentials are the minimum-phase responses.
  // Their real parts are the log magnitudes again (the folding kept the
  // cepstra's even parts), so only the phases are new; each ear's is taken
  // apart from the joint transform by its symmetry.
  fft.Forward();
  // (As floats, real and imaginary parts in turn, so that the compiler takes
  // eight bins at once here and below.)
  const float* joint = reinterpret_cast<const float*>(out);
  float* leftPhase = phase[0].data();
  float* rightPhase = phase[1].data();
  leftPhase[0] = rightPhase[0] = 0.0f;
  for (int k = 1; k < Bins; ++k) {
    const int mirror = DesignPoints - k;
    leftPhase[k] = 0.5f * (joint[2 * k + 1] - joint[2 * mirror + 1]);
    rightPhase[k] = 0.5f * (joint[2 * mirror] - joint[2 * k]);
  }
  // Sine and cosine in loops of their own: the compiler would otherwise take
  // both at once with a function that has no vector form. Then each ear's
  // minimum-phase spectrum, real part in `phase`, imaginary in `sine`.
  for (int e = 0; e < 2; ++e) {
    for (int k = 0; k < Bins; ++k) sine[e][k] = std::sin(phase[e][k]);
    for (int k = 0; k < Bins; ++k) phase[e][k] = std::cos(phase[e][k]);
    for (int k = 0; k < Bins; ++k) {
      phase[e][k] *= magnitude[e][k];
      sine[e][k] *= magnitude[e][k];
    }
  }
  // Both as one (left + i right, each with its mirror image), whose inverse
  // transform holds the left taps in its real part and the right ones in
  // its imaginary.
  const float* leftRe = phase[0].data();
  const float* leftIm = sine[0].data();
  const float* rightRe = phase[1].data();
  const float* rightIm = sine[1].data();
  float* spectrum = reinterpret_cast<float*>(in);
  for (int k = 0; k <= half; ++k) {
    spectrum[2 * k] = leftRe[k] - rightIm[k];
    spectrum[2 * k + 1] = leftIm[k] + rightRe[k];
  }
  for (int k = 1; k < half; ++k) {
    const int mirror = DesignPoints - k;
    spectrum[2 * mirror] = leftRe[k] + rightIm[k];
    spectrum[2 * mirror + 1] = rightRe[k] - leftIm[k];
  }
  fft.Inverse();
  for (int n = 0; n < FilterTaps; ++n) {
    if (!flat[0]) taps[0][FilterTaps - 1 - n] = out[n].real() * scale;
    if (!flat[1]) taps[1][FilterTaps - 1 - n] = out[n].imag() * scale;
  }
}

}  // namespace varnholt::board
