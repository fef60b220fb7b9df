// SPDX-License-Identifier: GPL-3.0-or-later
// Built with -ffast-math (board/CMakeLists.txt) so that the loops over the
// spectrum call the C library's vector logarithm, sine and cosine, eight
// values at a time with AVX2 (processor_clones.h); every value they take is
// finite.
#include "board/engine/band_filter_design.h"

#include <algorithm>
#include <cmath>

#include "board/engine/processor_clones.h"
#include "board/engine/sqrt_hann_window.h"

namespace varnholt::board {

namespace {

using DesignFft = BasicRealFft<512>;
constexpr int Bins = DesignFft::SpectrumSize;

// Lags either side of the centre of the overlap-add's filter.
constexpr int ReachLags = FrameSize - 1;
static_assert(2 * ReachLags + 1 <= DesignFft::Size);

// Smallest magnitude the design takes a log of: 200 dB under gain 1, so a
// band at gain 0 stays silent as far as a float can tell.
constexpr float SmallestMagnitude = 1e-10f;

// The taper the overlap-add puts on a filter: the correlation of the
// analysis and synthesis windows at lags 0..ReachLags, 1 at lag 0 (the
// squared window sums to 1 at the hop), divided by the 128 points the
// inverse FFT of the gains is scaled by.
const std::array<float, ReachLags + 1>& LagTaper() {
  static const auto taper = [] {
    std::array<float, ReachLags + 1> c{};
    const auto& window = SqrtHannWindow();
    for (int lag = 0; lag <= ReachLags; ++lag) {
      double sum = 0.0;
      for (int t = lag; t < FrameSize; ++t) sum += static_cast<double>(window[t]) * window[t - lag];
      c[lag] = static_cast<float>(lag == 0 ? 1.0 : sum / HopSize) / RealFft::Size;
    }
    return c;
  }();
  return taper;
}

}  // namespace

struct BandFilterDesign::Ffts {
  DesignFft fft;
  // The magnitude response and the minimum phase apart from the spectrum,
  // for the vector functions.
  alignas(32) std::array<float, Bins> magnitude{}, phase{}, sine{};
};

BandFilterDesign::BandFilterDesign() : long_(std::make_unique<Ffts>()) {}
BandFilterDesign::~BandFilterDesign() = default;

VARNHOLT_PROCESSOR_CLONES void BandFilterDesign::Design(const BinGains& gains, Taps& taps) {
  taps.fill(0.0f);
  if (std::all_of(gains.begin(), gains.end(), [&](float g) { return g == gains[0]; })) {
    taps[FilterTaps - 1] = gains[0];  // one gain for every frequency: no filtering, no delay
    return;
  }
  // The zero-phase impulse response of the gains, one period of it.
  std::complex<float>* spectrum = frame_.Spectrum();
  for (int k = 0; k < RealFft::SpectrumSize; ++k) spectrum[k] = gains[k];
  frame_.Inverse();
  const float* period = frame_.Time();

  // The overlap-add's filter about lag 0, and its magnitude response.
  DesignFft& fft = long_->fft;
  auto& magnitude = long_->magnitude;
  auto& phase = long_->phase;
  auto& sine = long_->sine;
  const auto& taper = LagTaper();
  float* time = fft.Time();
  std::fill(time, time + DesignFft::Size, 0.0f);
  time[0] = period[0] * taper[0];
  for (int lag = 1; lag <= ReachLags; ++lag) {
    time[lag] = period[lag] * taper[lag];
    time[DesignFft::Size - lag] = period[RealFft::Size - lag] * taper[lag];
  }
  fft.Forward();
  // A zero-phase response: its spectrum is real.
  for (int k = 0; k < Bins; ++k) magnitude[k] = std::max(std::abs(fft.Spectrum()[k].real()), SmallestMagnitude);
  for (int k = 0; k < Bins; ++k) fft.Spectrum()[k] = std::log(magnitude[k]);
  // Real cepstrum of the log magnitude, folded onto positive quefrencies.
  fft.Inverse();
  constexpr int half = DesignFft::Size / 2;
  constexpr float scale = 1.0f / DesignFft::Size;
  time[0] *= scale;
  for (int n = 1; n < half; ++n) time[n] *= 2.0f * scale;
  time[half] *= scale;
  std::fill(time + half + 1, time + DesignFft::Size, 0.0f);
  // Back to a spectrum: its exponential is the minimum-phase response. Its
  // real part is the log magnitude again (the folding kept the cepstrum's
  // even part), so only the phase is new.
  fft.Forward();
  for (int k = 0; k < Bins; ++k) phase[k] = fft.Spectrum()[k].imag();
  // Sine and cosine in loops of their own: the compiler would otherwise take
  // both at once with a function that has no vector form.
  for (int k = 0; k < Bins; ++k) sine[k] = std::sin(phase[k]);
  for (int k = 0; k < Bins; ++k) phase[k] = std::cos(phase[k]);
  for (int k = 0; k < Bins; ++k) fft.Spectrum()[k] = {magnitude[k] * phase[k], magnitude[k] * sine[k]};
  fft.Inverse();
  for (int n = 0; n < FilterTaps; ++n) taps[FilterTaps - 1 - n] = time[n] * scale;
}

}  // namespace varnholt::board
