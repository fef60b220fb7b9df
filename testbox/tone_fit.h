// SPDX-License-Identifier: GPL-3.0-or-later
// The amplitude of a tone of known frequency in a stretch of recording: a
// least-squares fit of a sine, a cosine and a constant, weighted by a Hann
// window so that other tones and noise leak in as little as possible.
#pragma once

#include <cstddef>
#include <vector>

namespace varnholt::testbox {

// Peak amplitude (in the samples' units) of the component at `frequencyHz`
// in `count` samples from `samples`.
double ToneAmplitude(const float* samples, std::size_t count, double frequencyHz, int sampleRate);

// Total harmonic distortion in per cent: the harmonics 2f, 3f, ... below the
// Nyquist frequency (at most MaxHarmonic) against the fundamental; infinity
// when the fundamental is missing.
double HarmonicDistortionPercent(const float* samples, std::size_t count, double frequencyHz, int sampleRate);

inline constexpr int MaxHarmonic = 10;

// The peak amplitude of the component at `frequencyHz`, sample by sample:
// the recording turned down by that frequency and averaged under a Hann
// window of EnvelopePeriods of its periods centred on each sample, as an
// analyser's narrow filter at the test frequency does. A step in level shows
// within that time, a steady tone reads steady, and sound away from the
// frequency (a compressor's other bands) falls off as the window's side
// lobes do.
std::vector<double> ToneEnvelope(const float* samples, std::size_t count, double frequencyHz, int sampleRate);

inline constexpr int EnvelopePeriods = 8;

}  // namespace varnholt::testbox
