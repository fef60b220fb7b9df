// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/sim/shaped_noise.h"

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <mutex>
#include <numbers>
#include <random>

#include "board/engine/level_scale.h"
#include "board/engine/real_fft.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::board {

double PinkNoisePower(double hz) { return hz < 50.0 ? 0.0 : 1.0 / hz; }

double SpeechNoisePower(double hz) {
  const double highPass = hz * hz / (hz * hz + 100.0 * 100.0);
  const double lowPass = 1.0 / (1.0 + (hz / 500.0) * (hz / 500.0));
  return highPass * lowPass;
}

std::vector<float> ShapedNoise(double (*power)(double hz), double levelDbSpl, std::uint32_t seed) {
  constexpr int bins = NoiseLoopLength / 2 + 1;
  std::vector<std::complex<double>> spectrum(bins);
  std::vector<double> samples(NoiseLoopLength);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> phase(0.0, 2.0 * std::numbers::pi);
  for (int k = 1; k < bins - 1; ++k) {
    spectrum[k] = std::polar(std::sqrt(power(k * double(SampleRate) / NoiseLoopLength)), phase(random));
  }
  {
    std::lock_guard guard(FftPlannerLock());
    fftw_plan plan = fftw_plan_dft_c2r_1d(NoiseLoopLength, reinterpret_cast<fftw_complex*>(spectrum.data()),
                                          samples.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
  }
  double squares = 0.0;
  for (double s : samples) squares += s * s;
  const double rms = std::sqrt(squares / NoiseLoopLength);
  const double scale = std::pow(10.0, (levelDbSpl - UnitRmsDbSpl) / 20.0) / rms;
  std::vector<float> loop(NoiseLoopLength);
  for (int n = 0; n < NoiseLoopLength; ++n) loop[n] = static_cast<float>(samples[n] * scale);
  return loop;
}

}  // namespace varnholt::board
