// SPDX-License-Identifier: GPL-3.0-or-later
// From hearing level to the board's level scale, which stands for the level
// at the eardrum, and back: one table every tool converts with.
//
// dB SPL at the eardrum = dB HL + RETSPL + RECD, where
//  - RETSPL is the reference equivalent threshold sound pressure level of an
//    insert earphone (ER-3A type, foam tip) in the HA-2 coupler (a 2 cm3
//    coupler with rigid tube), ISO 389-2:1994 (as in ANSI S3.6-2004), and
//  - RECD, the real-ear-to-coupler difference of an average adult ear, is the
//    difference between the same standard's RETSPLs in the occluded-ear
//    simulator (IEC 60318-4, built to the impedance of the average adult ear
//    at the eardrum) and in the HA-2 coupler.
// Between the table's frequencies (125 to 8000 Hz) the corrections are
// interpolated over log frequency; beyond them the end values are held.
#pragma once

#include <array>

#include "fitting/audiogram.h"

namespace varnholt::fitting {

struct LevelConversionPoint {
  double frequencyHz = 0.0;
  double retsplDbSpl = 0.0;  // ISO 389-2, insert earphone in the HA-2 coupler
  double recdDb = 0.0;       // average adult ear: occluded-ear simulator minus HA-2 coupler
};

// ISO 389-2:1994 HA-2 coupler RETSPLs, and its occluded-ear-simulator
// RETSPLs (28, 17.5, 9.5, 6, 5.5, 9.5, 11.5, 13, 15, 16, 15.5) minus them.
inline constexpr std::array<LevelConversionPoint, 11> LevelConversions{{
    {125, 26.0, 2.0},
    {250, 14.0, 3.5},
    {500, 5.5, 4.0},
    {750, 2.0, 4.0},
    {1000, 0.0, 5.5},
    {1500, 2.0, 7.5},
    {2000, 3.0, 8.5},
    {3000, 3.5, 9.5},
    {4000, 5.5, 9.5},
    {6000, 2.0, 14.0},
    {8000, 0.0, 15.5},
}};

// RETSPL + RECD at a frequency: what a dB HL figure gains on the way to the eardrum.
double EardrumCorrectionDb(double frequencyHz);

double HlToEardrumDbSpl(double frequencyHz, double dbHl);
double EardrumDbSplToHl(double frequencyHz, double dbSpl);

}  // namespace varnholt::fitting
