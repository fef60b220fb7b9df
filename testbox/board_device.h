// SPDX-License-Identifier: GPL-3.0-or-later
// The running board as a device under test, through its sound path only:
// the signal becomes the board's looped input file, its output is recorded
// to a file for as long as the signal lasts, all of it held for this
// connection (wire::HoldSound: nobody else programs, mutes, resets or
// re-routes the board meanwhile), then the board's sound goes back to what
// it was, also when SIGINT, SIGTERM or SIGHUP interrupt the run (which then
// ends the program) and, by the server, when the process dies. Programming
// is the caller's (as `varnholt program`).
#pragma once

#include <filesystem>
#include <optional>

#include "board/client/board_connection.h"
#include "testbox/device.h"
#include "testbox/engine_device.h"

namespace varnholt::testbox {

class BoardDevice final : public Device {
 public:
  // `board` stays connected while the device is used. With `programmed`,
  // a run fails unless the board holds that block once the run holds the
  // board (testbox/board_program_check.h).
  explicit BoardDevice(board::client::BoardConnection& board, std::optional<ParamBlock> programmed = std::nullopt)
      : board_(board), programmed_(programmed) {}

  int SampleRate() const override;
  double FullScaleDbSpl() const override { return BoardFullScaleDbSpl(); }
  // Takes as long as the signal (real time). Throws std::runtime_error when
  // the board does not take the sound or its recording does not come.
  EarSignals Play(const EarSignals& signals, const ProgressReport& progress) override;

 private:
  board::client::BoardConnection& board_;
  std::optional<ParamBlock> programmed_;
};

}  // namespace varnholt::testbox
