// SPDX-License-Identifier: GPL-3.0-or-later
#include "testbox/spectra.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <mutex>
#include <numbers>

namespace varnholt::testbox {

namespace {

// FFTW's planner is not thread-safe: plans are made and destroyed under one lock.
std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

struct PlanDeleter {
  void operator()(fftw_plan plan) const {
    std::lock_guard guard(PlannerLock());
    fftw_destroy_plan(plan);
  }
};
using Plan = std::unique_ptr<std::remove_pointer_t<fftw_plan>, PlanDeleter>;

template <typename Make>
Plan MakePlan(Make make) {
  std::lock_guard guard(PlannerLock());
  return Plan(make());
}

std::size_t PowerOfTwoAtLeast(std::size_t n) {
  std::size_t size = 1;
  while (size < n) size *= 2;
  return size;
}

fftw_complex* Raw(std::vector<std::complex<double>>& v) { return reinterpret_cast<fftw_complex*>(v.data()); }

// Spectrum (size/2 + 1 bins) of `count` samples zero-padded to `size`.
std::vector<std::complex<double>> RealSpectrum(const float* samples, std::size_t count, std::size_t size) {
  std::vector<double> in(size, 0.0);
  std::copy(samples, samples + std::min(count, size), in.begin());
  std::vector<std::complex<double>> out(size / 2 + 1);
  const Plan plan = MakePlan([&] { return fftw_plan_dft_r2c_1d(static_cast<int>(size), in.data(), Raw(out), FFTW_ESTIMATE); });
  fftw_execute(plan.get());
  return out;
}

}  // namespace

std::size_t BestLag(const std::vector<float>& reference, const float* recording, std::size_t recordingCount,
                    std::size_t maxLag) {
  const std::size_t size = PowerOfTwoAtLeast(recordingCount + reference.size());
  auto product = RealSpectrum(recording, recordingCount, size);
  const auto ref = RealSpectrum(reference.data(), reference.size(), size);
  for (std::size_t k = 0; k < product.size(); ++k) product[k] *= std::conj(ref[k]);
  std::vector<double> correlation(size);
  const Plan plan = MakePlan(
      [&] { return fftw_plan_dft_c2r_1d(static_cast<int>(size), Raw(product), correlation.data(), FFTW_ESTIMATE); });
  fftw_execute(plan.get());
  std::size_t best = 0;
  for (std::size_t lag = 1; lag <= std::min(maxLag, size - 1); ++lag) {
    if (std::abs(correlation[lag]) > std::abs(correlation[best])) best = lag;
  }
  return best;
}

double ThirdOctaveMeanSquare(const float* samples, std::size_t count, double centreHz, int sampleRate) {
  // Segments of about a tenth of a second, half overlapping.
  const std::size_t size = std::min(PowerOfTwoAtLeast(static_cast<std::size_t>(sampleRate / 10)), PowerOfTwoAtLeast(count) / 2);
  if (size < 2 || count < size) return 0.0;
  std::vector<double> window(size);
  double windowPower = 0.0;
  for (std::size_t n = 0; n < size; ++n) {
    window[n] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(n) / size);
    windowPower += window[n] * window[n];
  }
  const double binHz = static_cast<double>(sampleRate) / size;
  const auto first = static_cast<std::size_t>(std::ceil(centreHz * std::pow(2.0, -1.0 / 6.0) / binHz));
  const auto last = std::min(size / 2 - 1, static_cast<std::size_t>(std::floor(centreHz * std::pow(2.0, 1.0 / 6.0) / binHz)));
  std::vector<float> segment(size);
  double sum = 0.0;
  int segments = 0;
  for (std::size_t start = 0; start + size <= count; start += size / 2, ++segments) {
    for (std::size_t n = 0; n < size; ++n) segment[n] = static_cast<float>(samples[start + n] * window[n]);
    const auto spectrum = RealSpectrum(segment.data(), size, size);
    for (std::size_t k = first; k <= last; ++k) sum += 2.0 * std::norm(spectrum[k]) / (static_cast<double>(size) * windowPower);
  }
  return sum / segments;
}

}  // namespace varnholt::testbox
