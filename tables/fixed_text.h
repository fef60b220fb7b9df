// SPDX-License-Identifier: GPL-3.0-or-later
// The one rule for writing a real number as text in a field of w characters
// with d decimals.
#pragma once

#include <string>

namespace varnholt {

// |x| is taken to 18 significant digits (ties to even), then rounded to d
// decimals half away from zero; "-" for x < 0, blanks in front up to w, never
// cut. Outside 2^-116 <= |x| < 2^119 (zero excepted) the text is scientific,
// " d.dddE-0037", in max(w, 10) characters; "+Inf", "-Inf", "Nan" otherwise.
std::string FixedText(double x, int w, int d);

}  // namespace varnholt
