// SPDX-License-Identifier: GPL-3.0-or-later
// The test box's standard signals: the frequencies and levels of the coupler
// measurements, and the one stereo signal that plays them all in turn.
//
// The signal starts with a short chirp (to find the device's delay), then
// silence (its noise), then pure tones from the quietest to the loudest (so a
// compressor only ever attacks between them), and ends with the
// 55 → 90 → 55 dB SPL step at 2000 Hz. Samples are in full-scale units: a
// sine of amplitude 1.0 has the device's full-scale level.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace varnholt::testbox {

// The high-frequency average is taken over these.
inline constexpr std::array<double, 3> HfaFrequencies = {1000.0, 1600.0, 2500.0};
// Input-output curves: these frequencies, IoLowestDbSpl to IoHighestDbSpl in IoStepDb steps.
inline constexpr std::array<double, 4> IoFrequencies = {500.0, 1000.0, 2000.0, 4000.0};
inline constexpr double IoLowestDbSpl = 50.0, IoHighestDbSpl = 90.0, IoStepDb = 5.0;
inline constexpr double FullOnInputDbSpl = 50.0;
inline constexpr double ResponseInputDbSpl = 60.0;
inline constexpr double Ospl90InputDbSpl = 90.0;
// The swept curves run over this range in steps of at most SweepStepOctaves.
inline constexpr double SweepLowestHz = 200.0, SweepHighestHz = 8000.0, SweepStepOctaves = 1.0 / 12.0;
// Attack and release: a tone at this frequency stepping low → high → low,
// each step at a rising zero crossing and ramped over this many periods.
inline constexpr double StepFrequencyHz = 2000.0;
inline constexpr double StepLowDbSpl = 55.0, StepHighDbSpl = 90.0;
inline constexpr double StepRampPeriods = 10.0;

struct DistortionPoint {
  double frequencyHz;
  double inputDbSpl;
};
inline constexpr std::array<DistortionPoint, 3> DistortionPoints = {{{500.0, 70.0}, {800.0, 70.0}, {1600.0, 65.0}}};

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
