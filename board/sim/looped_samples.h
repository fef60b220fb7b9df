// SPDX-License-Identifier: GPL-3.0-or-later
// A stimulus that plays a fixed run of samples over and over.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "board/sim/stimulus.h"

namespace varnholt::board {

class LoopedSamples : public Stimulus {
 public:
  // `samples` must not be empty.
  explicit LoopedSamples(std::vector<float> samples)
      : samples_(std::make_shared<const std::vector<float>>(std::move(samples))) {}
  void Fill(float* block) override;
  std::unique_ptr<Stimulus> Restarted() const override;

 private:
  explicit LoopedSamples(std::shared_ptr<const std::vector<float>> samples) : samples_(std::move(samples)) {}

  std::shared_ptr<const std::vector<float>> samples_;
  std::size_t position_ = 0;
};

}  // namespace varnholt::board
