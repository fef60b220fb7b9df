// SPDX-License-Identifier: GPL-3.0-or-later
// The board's engine as a device under test, offline: programmed with a
// parameter block and output limits, run block by block as fast as the
// machine goes.
#pragma once

#include "board/engine/output_limits.h"
#include "protocol/dsp_protocol.h"
#include "testbox/device.h"

namespace varnholt::testbox {

// The level of a sine of amplitude 1.0 on the board's level scale, so the
// board takes and gives the test box's samples as they are.
double BoardFullScaleDbSpl();

class EngineDevice final : public Device {
 public:
  EngineDevice(const ParamBlock& program, const board::OutputLimits& limits) : program_(program), limits_(limits) {}

  int SampleRate() const override;
  double FullScaleDbSpl() const override { return BoardFullScaleDbSpl(); }
  EarSignals Play(const EarSignals& signals, const ProgressReport& progress) override;

 private:
  ParamBlock program_;
  board::OutputLimits limits_;
};

}  // namespace varnholt::testbox
