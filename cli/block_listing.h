// The parameter block as text: one line per word with what it holds.
#pragma once

#include <string>

#include "dsp/dsp_link.h"

namespace varnholt::cli {

// What word 1..98 holds, e.g. "left H-Gain band 3", "right knee band 16", "attack time (blocks)".
std::string WordMeaning(int wordNumber);

// Lines "NN  meaning  0xXXXXXXXX  value": words 1..96 as single-precision
// numbers (shortest text that reads back the same), 97 and 98 as integers.
std::string BlockListing(const ParamBlock& block);

}  // namespace varnholt::cli
