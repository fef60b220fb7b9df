// SPDX-License-Identifier: GPL-3.0-or-later
// The curves a running board is programmed with, as it reports them: the
// high and low gains of every band (reply of CmdReadGains) and the knees
// (reply of CmdReadKnees), read with the window's read exchange (DspLink)
// over the monitor's own connection, so the exchanges of other clients are
// not disturbed; and the band limits the board's status gives, at which
// each curve flattens. No Qt.
#pragma once

#include <array>
#include <cstdint>

#include "dsp/dsp_link.h"
#include "board/engine/output_limits.h"
#include "fitting/band_curves.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::monitor {

struct ProgrammedCurves {
  std::array<std::uint32_t, ReplyWords(CmdReadGains)> gains{};
  std::array<std::uint32_t, ReplyWords(CmdReadKnees)> knees{};
  board::OutputLimits limits;

  // The factors of band 1..16 of `ear`, with its limit.
  fitting::BandFactors Factors(Ear ear, int band) const;
  bool operator==(const ProgrammedCurves&) const = default;
};

enum class CurvesRead {
  Read,       // `curves` holds what the board reports
  NotLoaded,  // the board has no program loaded (or gave replies of another
              // size); `curves` untouched
  LinkLost,   // the connection failed
};

// Reads the gains and knees; the limits are the caller's to set.
CurvesRead ReadProgrammedCurves(DspLink& board, ProgrammedCurves& curves);

}  // namespace varnholt::monitor
