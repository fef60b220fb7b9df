// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/sqrt_hann_window.h"

#include <cmath>
#include <numbers>

namespace varnholt::board {

namespace {

std::array<double, FrameSize> Points() {
  std::array<double, FrameSize> w{};
  for (int n = 0; n < FrameSize; ++n) w[n] = std::sin(std::numbers::pi * n / FrameSize);
  return w;
}

}  // namespace

const std::array<float, FrameSize>& SqrtHannWindow() {
  static const std::array<float, FrameSize> window = [] {
    std::array<float, FrameSize> w{};
    const auto points = Points();
    for (int n = 0; n < FrameSize; ++n) w[n] = static_cast<float>(points[n]);
    return w;
  }();
  return window;
}

double SqrtHannWindowSum() {
  double sum = 0.0;
  for (double w : Points()) sum += w;
  return sum;
}

double SqrtHannNoiseBandwidth() {
  double squares = 0.0;
  for (double w : Points()) squares += w * w;
  const double sum = SqrtHannWindowSum();
  return FrameSize * squares / (sum * sum);
}

}  // namespace varnholt::board
