// SPDX-License-Identifier: GPL-3.0-or-later
// Loops of steady random noise with a given long-term spectrum, made once:
// every FFT bin of the loop gets the shape's amplitude and a random phase, so
// the loop repeats seamlessly and its level is exact.
#pragma once

#include <cstdint>
#include <vector>

namespace varnholt::board {

inline constexpr int NoiseLoopLength = 32768;  // 1.37 s at 24 kHz

// Power per hertz falling 3 dB per octave from 50 Hz up.
double PinkNoisePower(double hz);
// The long-term speech spectrum, roughly: rising below 100 Hz, flat to 500 Hz,
// falling 6 dB per octave above.
double SpeechNoisePower(double hz);

// NoiseLoopLength samples whose RMS is that of a `levelDbSpl` signal.
std::vector<float> ShapedNoise(double (*power)(double hz), double levelDbSpl, std::uint32_t seed);

}  // namespace varnholt::board
