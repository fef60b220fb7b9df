// SPDX-License-Identifier: GPL-3.0-or-later
// The version text the DSP library (and a port on the board server) reports.
#pragma once

namespace varnholt::board::client {

inline constexpr char BoardVersionText[] = "VARNHOLTDLL simulated board 1.0.0";

}  // namespace varnholt::board::client
