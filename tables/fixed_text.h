// The one rule for writing a real number as text in a field of w characters
// with d decimals.
#pragma once

#include <string>

namespace varnholt {

std::string FixedText(double x, int w, int d);

}  // namespace varnholt
