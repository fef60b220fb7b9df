// SPDX-License-Identifier: GPL-3.0-or-later
// The functions of the DSP interface library the program is linked with, as
// a table; tests put a recording double's table in its place.
#pragma once

#include "protocol/dsp_functions.h"

namespace varnholt {

// The functions of the library the program is linked with.
DspFunctions LinkedDspFunctions();

}  // namespace varnholt
