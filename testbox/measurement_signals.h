// SPDX-License-Identifier: GPL-3.0-or-later
// The test box's standard signal, the one stereo signal that plays every
// coupler measurement (measurement_points.h) in turn.
//
// The signal starts with a short chirp (to find the device's delay), then
// silence (its noise), then pure tones from the quietest to the loudest (so a
// compressor only ever attacks between them), and ends with the
// 55 → 90 → 55 dB SPL step at 2000 Hz. Samples are in full-scale units: a
// sine of amplitude 1.0 has the device's full-scale level.
#pragma once

#include <cstddef>
#include <vector>

#include "testbox/measurement_points.h"

namespace varnholt::testbox {

// Each step of the attack and release tone comes at a rising zero crossing,
// ramped over this many periods.
inline constexpr double StepRampPeriods = 10.0;

// SweepLowestHz to SweepHighestHz in equal steps of at most SweepStepOctaves,
// with the HFA frequencies among them.
std::vector<double> SweepFrequencies();

// What a stretch of the signal is played for.
enum class Purpose { FullOn, Response, Distortion, InputOutput, Ospl90 };

// One steady tone and the part of it that is measured (after it settled).
struct ToneSegment {
  Purpose purpose;
  double frequencyHz;
  double inputDbSpl;
  std::size_t start;     // first sample of the tone
  std::size_t measured;  // first sample measured
  std::size_t end;       // one past the last sample
};

struct TestSignal {
  int sampleRate = 0;
  double fullScaleDbSpl = 0.0;
  std::vector<float> samples;  // one ear's signal (both ears play the same)
  std::size_t chirpStart = 0, chirpEnd = 0;
  std::size_t noiseStart = 0, noiseEnd = 0;  // the silence measured for noise
  std::vector<ToneSegment> tones;
  // The step: low from stepLowStart, up at stepUp, down at stepDown, low
  // until stepEnd; each step is the middle of its ramp.
  std::size_t stepLowStart = 0, stepUp = 0, stepDown = 0, stepEnd = 0;

  double Seconds() const { return static_cast<double>(samples.size()) / sampleRate; }
};

// The signal for a device of that rate and full-scale level.
TestSignal MakeTestSignal(int sampleRate, double fullScaleDbSpl);

// Amplitude in full-scale units of a sine of `dbSpl`.
double FullScaleAmplitude(double dbSpl, double fullScaleDbSpl);

}  // namespace varnholt::testbox
