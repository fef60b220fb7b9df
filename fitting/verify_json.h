// SPDX-License-Identifier: GPL-3.0-or-later
// verify's report as JSON, for scripts: per ear and speech level the ear's
// SII without and with the fitting and every band's levels, in the order of
// the CSV's columns.
#pragma once

#include <ostream>

#include "fitting/verify_report.h"

namespace varnholt::fitting {

void PrintVerifyJson(const VerifyReport& report, std::ostream& out);

}  // namespace varnholt::fitting
