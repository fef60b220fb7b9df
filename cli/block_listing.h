// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter block as text: one line per word with what it holds.
#pragma once

#include <string>

#include "dsp/dsp_link.h"

namespace varnholt::cli {

enum class BlockFormat { Text, Csv, Json };

// The 98 words numbered 1..98, each with what it holds (e.g. "left H-Gain
// band 3", "right knee band 16", "attack time (blocks)"), its bit pattern and
// its value: factors as single-precision numbers (the shortest text that reads
// back the same), the attack and release times as integers.
// - Text: lines "NN  meaning  0xXXXXXXXX  value".
// - Csv: a header "word,meaning,bits,value", then one row per word.
// - Json: an array of {"word", "meaning", "bits", "value"} objects, "bits" a
//   text "0xXXXXXXXX", "value" a number; one line.
std::string BlockListing(const ParamBlock& block, BlockFormat format = BlockFormat::Text);

}  // namespace varnholt::cli
