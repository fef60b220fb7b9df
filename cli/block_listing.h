// The parameter block as text: one line per word with what it holds.
#pragma once

#include <string>

#include "dsp/dsp_link.h"

namespace varnholt::cli {

// Lines "NN  meaning  0xXXXXXXXX  value", words numbered 1..98, e.g. meaning
// "left H-Gain band 3", "right knee band 16", "attack time (blocks)"; factors
// as single-precision numbers (shortest text that reads back the same), the
// attack and release times as integers.
std::string BlockListing(const ParamBlock& block);

}  // namespace varnholt::cli
