// SPDX-License-Identifier: GPL-3.0-or-later
// One test-box run: the standard signal played into the chosen ears of a
// device, each chosen ear's recording measured.
#pragma once

#include <array>
#include <optional>

#include "testbox/device.h"
#include "testbox/ear_sheet.h"
#include "testbox/measurement_signals.h"

namespace varnholt::testbox {

// Left, right.
using EarChoice = std::array<bool, 2>;

// The standard signal at the device's rate and full-scale level.
TestSignal SignalFor(const Device& device);

// Seconds of sound a device plays for one run of `signal` (the signal and the margin).
double PlayedSeconds(const TestSignal& signal);

// Plays `signal` (made by SignalFor(device)) and returns the chosen ears'
// sheets (the others nullopt). An ear not chosen plays silence. Throws what
// the device throws.
std::array<std::optional<EarSheet>, 2> MeasureDevice(Device& device, const TestSignal& signal, const EarChoice& ears,
                                                     const ProgressReport& progress);
// The same with the device's own signal.
std::array<std::optional<EarSheet>, 2> MeasureDevice(Device& device, const EarChoice& ears, const ProgressReport& progress);

}  // namespace varnholt::testbox
