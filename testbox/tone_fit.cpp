// SPDX-License-Identifier: GPL-3.0-or-later
#include "testbox/tone_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace varnholt::testbox {

namespace {

// Solves the 3×3 system m·x = v by Cramer's rule (the normal equations of
// the fit; well conditioned for any stretch of more than a period).
std::array<double, 3> Solve3(const std::array<std::array<double, 3>, 3>& m, const std::array<double, 3>& v) {
  const auto det = [](const std::array<std::array<double, 3>, 3>& a) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double d = det(m);
  std::array<double, 3> x{};
  if (d == 0.0) return x;
  for (int c = 0; c < 3; ++c) {
    auto replaced = m;
    for (int r = 0; r < 3; ++r) replaced[r][c] = v[r];
    x[c] = det(replaced) / d;
  }
  return x;
}

}  // namespace

double ToneAmplitude(const float* samples, std::size_t count, double frequencyHz, int sampleRate) {
  if (count < 2) return 0.0;
  const double step = 2.0 * std::numbers::pi * frequencyHz / sampleRate;
  std::array<std::array<double, 3>, 3> m{};
  std::array<double, 3> v{};
  for (std::size_t n = 0; n < count; ++n) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(n) + 0.5) / count);
    const std::array<double, 3> basis = {std::cos(step * n), std::sin(step * n), 1.0};
    for (int r = 0; r < 3; ++r) {
      v[r] += w * basis[r] * samples[n];
      for (int c = 0; c < 3; ++c) m[r][c] += w * basis[r] * basis[c];
    }
  }
  const auto x = Solve3(m, v);
  return std::hypot(x[0], x[1]);
}

double HarmonicDistortionPercent(const float* samples, std::size_t count, double frequencyHz, int sampleRate) {
  const double fundamental = ToneAmplitude(samples, count, frequencyHz, sampleRate);
  if (fundamental <= 0.0) return std::numeric_limits<double>::infinity();
  double harmonicPower = 0.0;
  for (int k = 2; k <= MaxHarmonic && k * frequencyHz < 0.5 * sampleRate; ++k) {
    const double a = ToneAmplitude(samples, count, k * frequencyHz, sampleRate);
    harmonicPower += a * a;
  }
  return 100.0 * std::sqrt(harmonicPower) / fundamental;
}

std::vector<double> ToneEnvelope(const float* samples, std::size_t count, double frequencyHz, int sampleRate) {
  const auto width = std::min(
      count, std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(EnvelopePeriods * sampleRate / frequencyHz))));
  std::vector<double> envelope(count);
  if (width == 0) return envelope;
  // The tone brought down to 0 Hz: its component at `frequencyHz` becomes a
  // slow phasor, everything else keeps turning and the window averages it out.
  const double step = 2.0 * std::numbers::pi * frequencyHz / sampleRate;
  std::vector<std::complex<double>> turned(count);
  for (std::size_t n = 0; n < count; ++n) turned[n] = std::polar(static_cast<double>(samples[n]), -step * static_cast<double>(n));
  std::vector<double> window(width);
  double windowSum = 0.0;
  for (std::size_t k = 0; k < width; ++k) {
    window[k] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(k) + 0.5) / static_cast<double>(width));
    windowSum += window[k];
  }
  for (std::size_t n = 0; n < count; ++n) {
    // The whole window, shifted inside the stretch at its ends.
    const std::size_t first = std::min(n >= width / 2 ? n - width / 2 : 0, count - width);
    std::complex<double> sum = 0.0;
    for (std::size_t k = 0; k < width; ++k) sum += window[k] * turned[first + k];
    envelope[n] = 2.0 * std::abs(sum) / windowSum;
  }
  return envelope;
}

}  // namespace varnholt::testbox
