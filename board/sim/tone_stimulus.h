// SPDX-License-Identifier: GPL-3.0-or-later
// A steady sine at a frequency and level, starting at phase 0.
#pragma once

#include "board/sim/stimulus.h"

namespace varnholt::board {

class ToneStimulus : public Stimulus {
 public:
  ToneStimulus(double frequencyHz, double levelDbSpl);
  void Fill(float* block) override;
  std::unique_ptr<Stimulus> Restarted() const override;

 private:
  double amplitude_;
  double phaseStep_;
  double phase_ = 0.0;
};

}  // namespace varnholt::board
