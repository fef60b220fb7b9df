// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/band_gain_filter.h"

#include <algorithm>
#include <cmath>

#include "board/engine/sqrt_hann_window.h"

namespace varnholt::board {

namespace {

using DesignFft = BasicRealFft<512>;

// Lags either side of the centre of the overlap-add's filter.
constexpr int ReachLags = FrameSize - 1;
static_assert(2 * ReachLags + 1 <= DesignFft::Size);

// Smallest magnitude the design takes a log of: 200 dB under gain 1, so a
// band at gain 0 stays silent as far as a float can tell.
constexpr float SmallestMagnitude = 1e-10f;

// The taper the overlap-add puts on a filter: the correlation of the
// analysis and synthesis windows at lags 0..ReachLags, 1 at lag 0 (the
// squared window sums to 1 at the hop).
const std::array<float, ReachLags + 1>& LagTaper() {
  static const auto taper = [] {
    std::array<float, ReachLags + 1> c{};
    const auto& window = SqrtHannWindow();
    for (int lag = 0; lag <= ReachLags; ++lag) {
      double sum = 0.0;
      for (int t = lag; t < FrameSize; ++t) sum += static_cast<double>(window[t]) * window[t - lag];
      c[lag] = static_cast<float>(sum / HopSize);
    }
    c[0] = 1.0f;
    return c;
  }();
  return taper;
}

// Relative change of a gain (0.001 dB) below which the taps stay.
constexpr float SmallestGainChange = 1.1513e-4f;

// Weight of the new taps at each sample of a change: the rising half of the
// squared square-root Hann window, the share a frame takes over its
// predecessor in the overlap-add.
const std::array<float, HopSize>& FadeIn() {
  static const auto fade = [] {
    std::array<float, HopSize> f{};
    const auto& window = SqrtHannWindow();
    for (int n = 0; n < HopSize; ++n) f[n] = window[n] * window[n];
    return f;
  }();
  return fade;
}

}  // namespace

struct BandFilterDesign::Ffts {
  DesignFft fft;
};

BandFilterDesign::BandFilterDesign() : long_(std::make_unique<Ffts>()) {}
BandFilterDesign::~BandFilterDesign() = default;

void BandFilterDesign::Design(const BinGains& gains, Taps& taps) {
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
  const auto& taper = LagTaper();
  float* time = fft.Time();
  std::fill(time, time + DesignFft::Size, 0.0f);
  for (int lag = -ReachLags; lag <= ReachLags; ++lag) {
    const float tap = period[(lag + RealFft::Size) % RealFft::Size] / RealFft::Size * taper[std::abs(lag)];
    time[(lag + DesignFft::Size) % DesignFft::Size] = tap;
  }
  fft.Forward();
  for (int k = 0; k < DesignFft::SpectrumSize; ++k) {
    // A zero-phase response: its spectrum is real.
    fft.Spectrum()[k] = std::log(std::max(std::abs(fft.Spectrum()[k].real()), SmallestMagnitude));
  }
  // Real cepstrum of the log magnitude, folded onto positive quefrencies.
  fft.Inverse();
  constexpr int half = DesignFft::Size / 2;
  for (int n = 0; n < DesignFft::Size; ++n) {
    const float weight = n == 0 || n == half ? 1.0f : (n < half ? 2.0f : 0.0f);
    time[n] *= weight / DesignFft::Size;
  }
  // Back to a spectrum: its exponential is the minimum-phase response.
  fft.Forward();
  for (int k = 0; k < DesignFft::SpectrumSize; ++k) {
    const std::complex<float> logarithm = fft.Spectrum()[k];
    fft.Spectrum()[k] = std::polar(std::exp(logarithm.real()), logarithm.imag());
  }
  fft.Inverse();
  for (int n = 0; n < FilterTaps; ++n) taps[FilterTaps - 1 - n] = time[n] / DesignFft::Size;
}

BandGainFilter::BandGainFilter() : faded_(HopSize) {
  gains_.fill(1.0f);
  taps_[FilterTaps - 1] = 1.0f;
  previous_ = taps_;
}

void BandGainFilter::SetGains(BandFilterDesign& design, const BinGains& gains) {
  const bool equal = std::all_of(gains.begin(), gains.end(), [&](float g) { return g == gains[0]; });
  const bool close = std::equal(gains.begin(), gains.end(), gains_.begin(), [](float now, float made) {
    return std::abs(now - made) <= SmallestGainChange * std::abs(made);
  });
  if (gains == gains_ || (close && !equal)) return;
  gains_ = gains;
  previous_ = taps_;  // gains change once a block, after the last change ended
  design.Design(gains, taps_);
  faded_ = 0;
}

float BandGainFilter::Apply(const Taps& taps) const {
  // The taps are kept last first, so both run oldest first; partial sums
  // side by side let the compiler use vector instructions.
  const float* recent = history_.data() + position_;
  constexpr int Lanes = 8;
  static_assert(FilterTaps % Lanes == 0);
  std::array<float, Lanes> sums{};
  for (int n = 0; n < FilterTaps; n += Lanes) {
    for (int lane = 0; lane < Lanes; ++lane) sums[lane] += taps[n + lane] * recent[n + lane];
  }
  float sum = 0.0f;
  for (float part : sums) sum += part;
  return sum;
}

void BandGainFilter::Run(const float* in, float* out, int count) {
  const auto& fade = FadeIn();
  for (int i = 0; i < count; ++i) {
    history_[position_] = history_[position_ + FilterTaps] = in[i];
    position_ = (position_ + 1) % FilterTaps;
    if (faded_ < HopSize) {
      const float share = fade[faded_++];
      out[i] = Apply(taps_) * share + Apply(previous_) * (1.0f - share);
    } else {
      out[i] = Apply(taps_);
    }
  }
}

}  // namespace varnholt::board
