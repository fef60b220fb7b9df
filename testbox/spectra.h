// SPDX-License-Identifier: GPL-3.0-or-later
// The test box's uses of the FFT (FFTW, double precision): where a known
// piece of the signal lies in a recording, and the level of noise in a
// third-octave band.
#pragma once

#include <cstddef>
#include <vector>

namespace varnholt::testbox {

// The lag (0 to maxLag samples) at which `reference` best matches
// `recording` (largest magnitude of the cross-correlation), so that
// reference[0] lies at recording[lag].
std::size_t BestLag(const std::vector<float>& reference, const float* recording, std::size_t recordingCount,
                    std::size_t maxLag);

// Mean square (samples' units squared) of the noise in the third-octave band
// around `centreHz`, by Welch's method with Hann windows.
double ThirdOctaveMeanSquare(const float* samples, std::size_t count, double centreHz, int sampleRate);

}  // namespace varnholt::testbox
