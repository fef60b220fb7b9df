// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the running board holds a parameter block as programmed: its
// gains, knees and times read back (replies 200, 203 and 205) word for word,
// neither muted nor at unity. The test box's board run checks it once it
// holds the board, so a program another client sent between the run's own
// programming and its hold is not measured as the run's.
#pragma once

#include <string>

#include "board/client/board_connection.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::testbox {

// Empty when the board holds `block`, else what differs; throws
// std::runtime_error when the server does not answer.
std::string ProgramDifference(board::client::BoardConnection& board, const ParamBlock& block);

}  // namespace varnholt::testbox
