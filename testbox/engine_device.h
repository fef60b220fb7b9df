// SPDX-License-Identifier: GPL-3.0-or-later
// The board's engine as a device under test, offline: programmed with a
// parameter block, run block by block as fast as the machine goes.
#pragma once

#include "protocol/dsp_protocol.h"
#include "testbox/device.h"

namespace varnholt::testbox {

class EngineDevice final : public Device {
 public:
  explicit EngineDevice(const ParamBlock& program) : program_(program) {}

  int SampleRate() const override;
  // The level of a sine of amplitude 1.0 on the engine's level scale, so the
  // engine takes and gives the test box's samples as they are.
  double FullScaleDbSpl() const override;
  EarSignals Play(const EarSignals& signals, const ProgressReport& progress) override;

 private:
  ParamBlock program_;
};

}  // namespace varnholt::testbox
