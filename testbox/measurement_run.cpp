// SPDX-License-Identifier: GPL-3.0-or-later
#include "testbox/measurement_run.h"

#include "testbox/measure_ear.h"

namespace varnholt::testbox {

// Plays the standard signal into a device and passes each chosen ear's recording to MeasureEar.
// The signal that was played must also be the one measured against, because its sample positions
// say where each tone lies.
TestSignal SignalFor(const Device& device) { return MakeTestSignal(device.SampleRate(), device.FullScaleDbSpl()); }

double PlayedSeconds(const TestSignal& signal) { return signal.Seconds() + RecordingMarginSeconds; }

std::array<std::optional<EarSheet>, 2> MeasureDevice(Device& device, const TestSignal& signal, const EarChoice& ears,
                                                     const ProgressReport& progress) {
  EarSignals played;
  for (std::size_t e = 0; e < 2; ++e) {
    // An unchosen ear gets zeros over the signal's full length, so both channels handed to the
    // device are equally long.
    played[e] = ears[e] ? signal.samples : std::vector<float>(signal.samples.size(), 0.0f);
  }
  const EarSignals recorded = device.Play(played, progress);
  std::array<std::optional<EarSheet>, 2> sheets;
  for (std::size_t e = 0; e < 2; ++e) {
    if (ears[e]) sheets[e] = MeasureEar(signal, recorded[e]);
  }
  return sheets;
}

std::array<std::optional<EarSheet>, 2> MeasureDevice(Device& device, const EarChoice& ears, const ProgressReport& progress) {
  return MeasureDevice(device, SignalFor(device), ears, progress);
}

}  // namespace varnholt::testbox
