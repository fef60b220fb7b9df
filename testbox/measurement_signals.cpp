// SPDX-License-Identifier: GPL-3.0-or-later
#include "testbox/measurement_signals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varnholt::testbox {

namespace {

// Seconds of each stretch of the signal.
constexpr double LeadSeconds = 0.1;
constexpr double ChirpSeconds = 0.05;
constexpr double ChirpDbSpl = 70.0;
constexpr double SilenceSeconds = 1.0, NoiseMeasuredSeconds = 0.5;
constexpr double SettleSeconds = 0.1, MeasuredSeconds = 0.06;
// The first tone of an input-output curve follows a louder one elsewhere.
constexpr double FirstIoSettleSeconds = 0.4;
constexpr double DistortionMeasuredSeconds = 0.2;
constexpr double StepLowSeconds = 1.5, StepHighSeconds = 1.0;
constexpr double TailSeconds = 0.1;

class SignalWriter {
 public:
  explicit SignalWriter(TestSignal& signal) : signal_(signal) {}

  std::size_t Now() const { return signal_.samples.size(); }
  std::size_t Samples(double seconds) const {
    return static_cast<std::size_t>(std::lround(seconds * signal_.sampleRate));
  }

  void Silence(double seconds) {
    signal_.samples.resize(Now() + Samples(seconds), 0.0f);
    phase_ = 0.0;
  }

  // A tone that keeps the phase of the one before it.
  void Tone(double frequencyHz, double dbSpl, double seconds) {
    const double amplitude = FullScaleAmplitude(dbSpl, signal_.fullScaleDbSpl);
    const double step = 2.0 * std::numbers::pi * frequencyHz / signal_.sampleRate;
    for (std::size_t i = 0, n = Samples(seconds); i < n; ++i) Sample(amplitude, step);
  }

  // Moves the tone of `fromDbSpl` to `toDbSpl` the way analysers step a
  // tone: at its next rising zero crossing, over StepRampPeriods of its
  // periods (a raised cosine in amplitude), so the step adds as little
  // sound away from its frequency as it can. Returns the ramp's middle,
  // the time of the step.
  std::size_t Step(double frequencyHz, double fromDbSpl, double toDbSpl) {
    const double step = 2.0 * std::numbers::pi * frequencyHz / signal_.sampleRate;
    const double from = FullScaleAmplitude(fromDbSpl, signal_.fullScaleDbSpl);
    const double to = FullScaleAmplitude(toDbSpl, signal_.fullScaleDbSpl);
    while (phase_ >= step) Sample(from, step);  // the next sample is the first of a period
    const std::size_t ramp = Samples(StepRampPeriods / frequencyHz), middle = Now() + ramp / 2;
    for (std::size_t i = 0; i < ramp; ++i) {
      const double share = 0.5 - 0.5 * std::cos(std::numbers::pi * (static_cast<double>(i) + 0.5) / static_cast<double>(ramp));
      Sample(from + (to - from) * share, step);
    }
    return middle;
  }

  void MeasuredTone(Purpose purpose, double frequencyHz, double dbSpl, double settleSeconds, double measuredSeconds) {
    const std::size_t start = Now();
    Tone(frequencyHz, dbSpl, settleSeconds);
    const std::size_t measured = Now();
    Tone(frequencyHz, dbSpl, measuredSeconds);
    signal_.tones.push_back({purpose, frequencyHz, dbSpl, start, measured, Now()});
  }

  // A logarithmic sweep over the test range under a Hann taper: sharp in
  // time, so the delay it shows is unambiguous.
  void Chirp() {
    const double amplitude = FullScaleAmplitude(ChirpDbSpl, signal_.fullScaleDbSpl);
    const std::size_t n = Samples(ChirpSeconds);
    const double ratio = SweepHighestHz / SweepLowestHz;
    for (std::size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / signal_.sampleRate;
      const double phase = 2.0 * std::numbers::pi * SweepLowestHz * ChirpSeconds / std::log(ratio) *
                           (std::pow(ratio, t / ChirpSeconds) - 1.0);
      const double taper = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / (n - 1));
      signal_.samples.push_back(static_cast<float>(amplitude * taper * std::sin(phase)));
    }
  }

 private:
  // One sample of the running tone; `step` is its phase step.
  void Sample(double amplitude, double step) {
    signal_.samples.push_back(static_cast<float>(amplitude * std::sin(phase_)));
    phase_ = std::fmod(phase_ + step, 2.0 * std::numbers::pi);
  }

  TestSignal& signal_;
  double phase_ = 0.0;
};

}  // namespace

double FullScaleAmplitude(double dbSpl, double fullScaleDbSpl) { return std::pow(10.0, (dbSpl - fullScaleDbSpl) / 20.0); }

std::vector<double> SweepFrequencies() {
  const double octaves = std::log2(SweepHighestHz / SweepLowestHz);
  const int steps = static_cast<int>(std::ceil(octaves / SweepStepOctaves - 1e-9));
  std::vector<double> frequencies;
  for (int k = 0; k <= steps; ++k) frequencies.push_back(SweepLowestHz * std::pow(2.0, octaves * k / steps));
  frequencies.insert(frequencies.end(), HfaFrequencies.begin(), HfaFrequencies.end());
  std::sort(frequencies.begin(), frequencies.end());
  return frequencies;
}

TestSignal MakeTestSignal(int sampleRate, double fullScaleDbSpl) {
  TestSignal signal;
  signal.sampleRate = sampleRate;
  signal.fullScaleDbSpl = fullScaleDbSpl;
  SignalWriter writer(signal);
  writer.Silence(LeadSeconds);
  signal.chirpStart = writer.Now();
  writer.Chirp();
  signal.chirpEnd = writer.Now();
  writer.Silence(SilenceSeconds);
  signal.noiseEnd = writer.Now();
  signal.noiseStart = signal.noiseEnd - writer.Samples(NoiseMeasuredSeconds);

  const std::vector<double> sweep = SweepFrequencies();
  for (const double f : HfaFrequencies) writer.MeasuredTone(Purpose::FullOn, f, FullOnInputDbSpl, SettleSeconds, MeasuredSeconds);
  for (const double f : sweep) writer.MeasuredTone(Purpose::Response, f, ResponseInputDbSpl, SettleSeconds, MeasuredSeconds);
  for (const auto& point : DistortionPoints) {
    writer.MeasuredTone(Purpose::Distortion, point.frequencyHz, point.inputDbSpl, SettleSeconds, DistortionMeasuredSeconds);
  }
  for (const double f : IoFrequencies) {
    for (double level = IoLowestDbSpl; level <= IoHighestDbSpl + 1e-9; level += IoStepDb) {
      writer.MeasuredTone(Purpose::InputOutput, f, level, level == IoLowestDbSpl ? FirstIoSettleSeconds : SettleSeconds,
                          MeasuredSeconds);
    }
  }
  for (const double f : sweep) writer.MeasuredTone(Purpose::Ospl90, f, Ospl90InputDbSpl, SettleSeconds, MeasuredSeconds);

  signal.stepLowStart = writer.Now();
  writer.Tone(StepFrequencyHz, StepLowDbSpl, StepLowSeconds);
  signal.stepUp = writer.Step(StepFrequencyHz, StepLowDbSpl, StepHighDbSpl);
  writer.Tone(StepFrequencyHz, StepHighDbSpl, StepHighSeconds);
  signal.stepDown = writer.Step(StepFrequencyHz, StepHighDbSpl, StepLowDbSpl);
  writer.Tone(StepFrequencyHz, StepLowDbSpl, StepLowSeconds);
  signal.stepEnd = writer.Now();
  writer.Silence(TailSeconds);
  return signal;
}

}  // namespace varnholt::testbox
