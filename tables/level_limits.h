// SPDX-License-Identifier: GPL-3.0-or-later
// The levels the ear tables take, in whole dB: the level scroll bar reaches
// from 0 to HighestLevelDbSpl, and a level written into a row is narrowed to
// that row's range.
#pragma once

namespace varnholt {

// The top of Max Output (and of every level in dB SPL the tables hold).
inline constexpr int HighestLevelDbSpl = 130;
// The top of H-Gain and L-Gain.
inline constexpr int HighestGainDb = 40;

}  // namespace varnholt
