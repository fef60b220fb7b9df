// SPDX-License-Identifier: GPL-3.0-or-later
// One test-box run: the standard signal played into the chosen ears of a
// device, each chosen ear's recording measured.
#pragma once

#include <array>

#include "testbox/device.h"
#include "testbox/ear_sheet.h"

namespace varnholt::testbox {

// Left, right.
using EarChoice = std::array<bool, 2>;

// The chosen ears' sheets (the others nullopt). An ear not chosen plays
// silence. Throws what the device throws.
std::array<std::optional<EarSheet>, 2> MeasureDevice(Device& device, const EarChoice& ears, const ProgressReport& progress);

// Seconds of sound a device plays for one run (the signal and the margin).
double PlayedSeconds(const Device& device);

}  // namespace varnholt::testbox
