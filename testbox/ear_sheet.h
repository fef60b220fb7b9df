// SPDX-License-Identifier: GPL-3.0-or-later
// What the test box measured on one ear: every figure either a value or the
// reason there is none.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "testbox/measurement_points.h"

namespace varnholt::testbox {

struct Figure {
  std::optional<double> value;
  std::string note;  // why there is no value ("did not settle"), or a remark on it

  static Figure Of(double value) { return {value, {}}; }
  static Figure Missing(std::string why) { return {std::nullopt, std::move(why)}; }
  bool operator==(const Figure&) const = default;
};

struct CurvePoint {
  double frequencyHz;
  double inputDbSpl;
  Figure outputDbSpl;
  bool operator==(const CurvePoint&) const = default;
};

// The output envelope of the attack and release step, for the picture.
struct StepEnvelope {
  double stepUpMs = 0.0, stepDownMs = 0.0;  // from the envelope's first point
  double intervalMs = 0.0;                  // between points
  std::vector<double> dbSpl;
  bool operator==(const StepEnvelope&) const = default;
};

struct EarSheet {
  // Set when the ear could not be measured at all (no sound, clipping); then
  // nothing else is.
  std::string failure;
  double delayMs = 0.0;  // the device's delay as the chirp showed it
  Figure hfaOspl90, maxOspl90, hfaFullOnGain, referenceTestGain;
  std::vector<CurvePoint> ospl90;      // output at a 90 dB SPL input
  std::vector<CurvePoint> response60;  // output at a 60 dB SPL input
  std::array<std::vector<CurvePoint>, IoFrequencies.size()> io;
  Figure attackMs, releaseMs;
  StepEnvelope envelope;
  std::array<Figure, DistortionPoints.size()> thdPercent;
  Figure equivalentInputNoise;  // dB SPL
  bool operator==(const EarSheet&) const = default;
};

// Gain of a point: output minus input, or the output's note.
Figure GainOf(const CurvePoint& point);

}  // namespace varnholt::testbox
