// SPDX-License-Identifier: GPL-3.0-or-later
// The DSP library the program is linked with (libvarnholtdll).
#pragma once

#include "dsp/library_port.h"

namespace varnholt {

LibraryFunctions LinkedLibrary();

}  // namespace varnholt
