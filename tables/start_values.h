// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's start values, which the window, the command line and the
// fittings share.
#pragma once

#include <cstdint>

#include "protocol/dsp_protocol.h"

namespace varnholt {

// The stimulus sampling rate in Hz, the board's; it never changes, so the
// band frequencies and the reports' frequency axes are fixed.
inline constexpr double StartSamplingRate = SampleRate;
// The attack and release times in blocks the window starts with, and those
// of a prescribed fitting.
inline constexpr std::int32_t StartAttackBlocks = 1, StartReleaseBlocks = 5;
// The knee calibration in dB the window starts with; also the fallback when
// a configuration file's calibration line is not a whole number, and the
// calibration a prescribed fitting is made for.
inline constexpr std::int32_t StartKneeCalibration = 100;
// The DSP program file the window starts the board with (from its working
// folder) and `varnholt board start` loads when none is named (from beside
// the program); it is installed beside the programs. Its name is the
// build's (VARNHOLT_PROGRAM_FILE_NAME in CMakeLists.txt).
extern const char* const DspProgramFileName;

}  // namespace varnholt
