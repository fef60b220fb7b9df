// SPDX-License-Identifier: GPL-3.0-or-later
#include "testbox/measure_ear.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>

#include "testbox/device.h"
#include "testbox/spectra.h"
#include "testbox/tone_fit.h"

namespace varnholt::testbox {

namespace {

// A recording clips when its largest magnitude, at least this share of full
// scale, is held over ClippedRunSamples samples in a row, ClippedRuns times.
constexpr double ClipShareOfFullScale = 0.25;
constexpr std::size_t ClippedRunSamples = 4;
constexpr int ClippedRuns = 3;
// The steady parts of the step: this share at the end of each.
constexpr double SteadyShare = 0.3;
constexpr double EnvelopeIntervalMs = 1.0;
constexpr double EnvelopeLeadSeconds = 0.2;

std::string Decibels(double value) {
  std::ostringstream text;
  text.precision(1);
  text << std::fixed << value;
  return text.str();
}

double Mean(const std::vector<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0) / values.size(); }

class EarAnalysis {
 public:
  EarAnalysis(const TestSignal& signal, const std::vector<float>& recording)
      : signal_(signal), recording_(recording), floorDbSpl_(signal.fullScaleDbSpl - MeasurementRangeDb) {}

  EarSheet Run() {
    EarSheet sheet;
    if (const std::string clipped = Clipping(); !clipped.empty()) {
      sheet.failure = clipped;
      return sheet;
    }
    if (Silent()) {
      sheet.failure = "no sound came back: the device is muted or silent, or this ear is not connected";
      return sheet;
    }
    const std::size_t maxLag = static_cast<std::size_t>(RecordingMarginSeconds * signal_.sampleRate);
    const std::vector<float> chirp(signal_.samples.begin() + signal_.chirpStart, signal_.samples.begin() + signal_.chirpEnd);
    delay_ = BestLag(chirp, recording_.data() + signal_.chirpStart,
                     std::min(recording_.size() - signal_.chirpStart, chirp.size() + maxLag), maxLag);
    sheet.delayMs = 1000.0 * delay_ / signal_.sampleRate;
    Tones(sheet);
    Summaries(sheet);
    Step(sheet);
    Noise(sheet);
    return sheet;
  }

 private:
  const float* At(std::size_t signalSample) const { return recording_.data() + signalSample + delay_; }

  double DbSpl(double amplitude) const { return signal_.fullScaleDbSpl + 20.0 * std::log10(amplitude); }

  std::string Clipping() const {
    double peak = 0.0;
    for (const float s : recording_) peak = std::max(peak, static_cast<double>(std::fabs(s)));
    if (peak < ClipShareOfFullScale) return {};
    int runs = 0;
    std::size_t run = 0;
    for (const float s : recording_) {
      run = std::fabs(s) == peak ? run + 1 : 0;
      if (run == ClippedRunSamples) ++runs;
    }
    if (runs < ClippedRuns) return {};
    return "the device clips: its output is cut off at " + Decibels(DbSpl(peak)) + " dB SPL";
  }

  bool Silent() const {
    double peak = 0.0;
    for (const float s : recording_) peak = std::max(peak, static_cast<double>(std::fabs(s)));
    return peak == 0.0 || DbSpl(peak) < floorDbSpl_;
  }

  Figure ToneLevel(const ToneSegment& tone) const {
    const std::size_t count = tone.end - tone.measured, half = count / 2;
    const double whole = ToneAmplitude(At(tone.measured), count, tone.frequencyHz, signal_.sampleRate);
    if (whole <= 0.0 || DbSpl(whole) < floorDbSpl_) return Figure::Missing("below the measurement floor");
    const double first = ToneAmplitude(At(tone.measured), half, tone.frequencyHz, signal_.sampleRate);
    const double second = ToneAmplitude(At(tone.measured + half), half, tone.frequencyHz, signal_.sampleRate);
    if (first <= 0.0 || second <= 0.0 || std::fabs(20.0 * std::log10(second / first)) > SettleToleranceDb) {
      return Figure::Missing("did not settle");
    }
    return Figure::Of(DbSpl(whole));
  }

  void Tones(EarSheet& sheet) {
    std::size_t distortion = 0;
    for (const ToneSegment& tone : signal_.tones) {
      const CurvePoint point{tone.frequencyHz, tone.inputDbSpl, ToneLevel(tone)};
      switch (tone.purpose) {
        case Purpose::FullOn: fullOn_.push_back(point); break;
        case Purpose::Response: sheet.response60.push_back(point); break;
        case Purpose::Ospl90: sheet.ospl90.push_back(point); break;
        case Purpose::InputOutput: {
          const auto at = std::find(IoFrequencies.begin(), IoFrequencies.end(), tone.frequencyHz);
          sheet.io[static_cast<std::size_t>(at - IoFrequencies.begin())].push_back(point);
          break;
        }
        case Purpose::Distortion:
          sheet.thdPercent[distortion++] =
              point.outputDbSpl.value
                  ? Figure::Of(HarmonicDistortionPercent(At(tone.measured), tone.end - tone.measured, tone.frequencyHz,
                                                         signal_.sampleRate))
                  : point.outputDbSpl;
          break;
      }
    }
  }

  // The average over the HFA frequencies of `value` at the curve's points
  // there, or the first point's note when one is missing.
  template <typename Value>
  static Figure Hfa(const std::vector<CurvePoint>& curve, Value value) {
    std::vector<double> values;
    for (const double f : HfaFrequencies) {
      const auto at = std::find_if(curve.begin(), curve.end(), [f](const CurvePoint& p) { return p.frequencyHz == f; });
      const Figure figure = value(*at);
      if (!figure.value) return Figure::Missing(figure.note + " at " + std::to_string(static_cast<int>(f)) + " Hz");
      values.push_back(*figure.value);
    }
    return Figure::Of(Mean(values));
  }

  void Summaries(EarSheet& sheet) const {
    sheet.hfaOspl90 = Hfa(sheet.ospl90, [](const CurvePoint& p) { return p.outputDbSpl; });
    sheet.hfaFullOnGain = Hfa(fullOn_, GainOf);
    sheet.referenceTestGain = Hfa(sheet.response60, GainOf);
    std::optional<double> highest;
    for (const CurvePoint& p : sheet.ospl90) {
      if (!p.outputDbSpl.value) {
        sheet.maxOspl90 = Figure::Missing("not every frequency settled");
        return;
      }
      highest = std::max(highest.value_or(*p.outputDbSpl.value), *p.outputDbSpl.value);
    }
    sheet.maxOspl90 = Figure::Of(*highest);
  }

  struct StepTimings {
    Figure attack, release;
  };
  // In the envelope of the step's stretch: the ms from each step until it
  // stays within its window of the steady level after it.
  StepTimings StepTimes(const std::vector<double>& envelope) const {
    const std::size_t start = signal_.stepLowStart, up = signal_.stepUp - start, down = signal_.stepDown - start,
                      end = signal_.stepEnd - start;
    std::vector<double> db(envelope.size());
    for (std::size_t i = 0; i < db.size(); ++i) db[i] = envelope[i] > 0.0 ? DbSpl(envelope[i]) : floorDbSpl_;

    // The steady level at the end of [from, to), or nullopt when it moves.
    const auto steadyFrom = [&](std::size_t from, std::size_t to) {
      return to - static_cast<std::size_t>(SteadyShare * static_cast<double>(to - from));
    };
    const auto steady = [&](std::size_t first, std::size_t to) -> std::optional<double> {
      const std::size_t middle = (first + to) / 2;
      const double a = std::accumulate(db.begin() + first, db.begin() + middle, 0.0) / (middle - first);
      const double b = std::accumulate(db.begin() + middle, db.begin() + to, 0.0) / (to - middle);
      if (std::fabs(a - b) > SettleToleranceDb || std::min(a, b) < floorDbSpl_) return std::nullopt;
      return 0.5 * (a + b);
    };
    // From `from` until the envelope stays within `window` of `level` up to
    // `steadyStart`.
    const auto within = [&](std::size_t from, std::size_t steadyStart, double level, double window) {
      std::size_t last = from;
      for (std::size_t i = from; i < steadyStart; ++i) {
        if (std::fabs(db[i] - level) > window) last = i + 1;
      }
      return Figure::Of(1000.0 * static_cast<double>(last - from) / signal_.sampleRate);
    };
    const std::size_t highSteady = steadyFrom(up, down), lowSteady = steadyFrom(down, end);
    const auto high = steady(highSteady, down), low = steady(lowSteady, end);
    return {high ? within(up, highSteady, *high, AttackWindowDb) : Figure::Missing("did not settle"),
            low ? within(down, lowSteady, *low, ReleaseWindowDb) : Figure::Missing("did not settle")};
  }

  // Attack and release from the output envelope of the step: from each step
  // until the envelope stays within AttackWindowDb (ReleaseWindowDb) of its
  // steady level, less the time the played step itself takes to get there
  // (its ramp, seen through the same envelope), so a device that does not
  // compress reads 0.
  void Step(EarSheet& sheet) const {
    const std::size_t start = signal_.stepLowStart, up = signal_.stepUp - start, down = signal_.stepDown - start,
                      end = signal_.stepEnd - start;
    const std::vector<double> envelope = ToneEnvelope(At(start), end, StepFrequencyHz, signal_.sampleRate);
    const auto played = StepTimes(ToneEnvelope(signal_.samples.data() + start, end, StepFrequencyHz, signal_.sampleRate));
    const auto heard = StepTimes(envelope);
    const auto less = [](const Figure& figure, const Figure& own) {
      return figure.value && own.value ? Figure::Of(std::max(0.0, *figure.value - *own.value)) : figure;
    };
    sheet.attackMs = less(heard.attack, played.attack);
    sheet.releaseMs = less(heard.release, played.release);

    const std::size_t interval = static_cast<std::size_t>(EnvelopeIntervalMs / 1000.0 * signal_.sampleRate);
    const std::size_t lead = std::min(up, static_cast<std::size_t>(EnvelopeLeadSeconds * signal_.sampleRate));
    sheet.envelope.intervalMs = 1000.0 * interval / signal_.sampleRate;
    sheet.envelope.stepUpMs = 1000.0 * lead / signal_.sampleRate;
    sheet.envelope.stepDownMs = 1000.0 * (down - up + lead) / signal_.sampleRate;
    for (std::size_t i = up - lead; i + interval <= end; i += interval) {
      const double mean = std::accumulate(envelope.begin() + i, envelope.begin() + i + interval, 0.0) / interval;
      sheet.envelope.dbSpl.push_back(mean > 0.0 ? DbSpl(mean) : floorDbSpl_);
    }
  }

  // Output noise in the HFA's third-octave bands with no input, referred to
  // the input by the full-on gain.
  void Noise(EarSheet& sheet) const {
    std::vector<double> levels;
    for (const double f : HfaFrequencies) {
      const double meanSquare =
          ThirdOctaveMeanSquare(At(signal_.noiseStart), signal_.noiseEnd - signal_.noiseStart, f, signal_.sampleRate);
      // A full-scale sine's mean square is 1/2.
      const double level = meanSquare > 0.0 ? signal_.fullScaleDbSpl + 10.0 * std::log10(2.0 * meanSquare) : floorDbSpl_ - 1.0;
      levels.push_back(level);
    }
    if (!sheet.hfaFullOnGain.value) {
      sheet.equivalentInputNoise = Figure::Missing("no full-on gain to refer the noise to");
      return;
    }
    const double noise = Mean(levels);
    if (noise < floorDbSpl_) {
      sheet.equivalentInputNoise = Figure::Missing("below the measurement floor (under " +
                                                   Decibels(floorDbSpl_ - *sheet.hfaFullOnGain.value) + " dB SPL)");
      return;
    }
    sheet.equivalentInputNoise = Figure::Of(noise - *sheet.hfaFullOnGain.value);
  }

  const TestSignal& signal_;
  const std::vector<float>& recording_;
  const double floorDbSpl_;
  std::size_t delay_ = 0;
  std::vector<CurvePoint> fullOn_;
};

}  // namespace

EarSheet MeasureEar(const TestSignal& signal, const std::vector<float>& recording) {
  return EarAnalysis(signal, recording).Run();
}

}  // namespace varnholt::testbox
