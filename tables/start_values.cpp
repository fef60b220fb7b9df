// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/start_values.h"

namespace varnholt {

const char* const DspProgramFileName = VARNHOLT_PROGRAM_FILE_NAME;

}  // namespace varnholt
