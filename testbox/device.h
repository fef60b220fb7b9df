// SPDX-License-Identifier: GPL-3.0-or-later
// A device under test: it plays a signal into each ear and gives back what
// came out, at its sample rate, in full-scale units (a sine of amplitude 1.0
// has the device's full-scale level in dB SPL). The analysis sees nothing else.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace varnholt::testbox {

using EarSignals = std::array<std::vector<float>, 2>;  // left, right

// Every device gives back at least this much after the signal ends, so a
// delay up to it is found in the recording.
inline constexpr double RecordingMarginSeconds = 0.5;

// Called now and then with the share (0..1) of the signal played so far.
using ProgressReport = std::function<void(double)>;

class Device {
 public:
  virtual ~Device() = default;

  virtual int SampleRate() const = 0;
  virtual double FullScaleDbSpl() const = 0;
  // Plays both ears' signals (of equal length) and returns both ears'
  // recordings, each RecordingMarginSeconds longer. Throws
  // std::runtime_error with a one-line reason when the device cannot play.
  virtual EarSignals Play(const EarSignals& signals, const ProgressReport& progress) = 0;
};

}  // namespace varnholt::testbox
