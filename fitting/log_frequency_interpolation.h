// SPDX-License-Identifier: GPL-3.0-or-later
// Values given at some frequencies, read at any other: straight lines in the
// value over the logarithm of frequency between the nearest given points, and
// the nearest value held below the lowest and above the highest.
#pragma once

#include <span>

#include "fitting/audiogram.h"

namespace varnholt::fitting {

// `points` sorted by frequency, not empty.
double InterpolateOverLogFrequency(std::span<const ThresholdPoint> points, double frequencyHz);

}  // namespace varnholt::fitting
