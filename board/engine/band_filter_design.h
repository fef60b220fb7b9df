// SPDX-License-Identifier: GPL-3.0-or-later
// The design of the band gain filter (band_gain_filter.h) from the band
// gains of both ears: per ear a minimum-phase FIR with the magnitude
// response the weighted overlap-add of the engine's frames gives the same
// gains.
//
// That response is the per-bin gains' zero-phase impulse response (their
// 128-point inverse FFT, taken periodically) tapered by the correlation of
// the analysis and synthesis windows, 255 taps about a centre; applied as it
// is it would hold the sound back 127 samples. Its minimum-phase counterpart
// (by the real cepstrum, over 512 points) has the same magnitude and starts
// at once: with every gain equal it is that gain with no delay at all,
// exactly; where the gains differ between bands, frequencies near a change
// of gain arrive a little later.
//
// The zero-phase response is linear in the 16 band gains, so its 512-point
// spectrum is a table of 16 band responses made once, weighed by the gains.
// The cepstrum's transforms run both ears in one complex FFT (the left ear
// the real part, the right the imaginary), three 512-point transforms per
// design of both; the logarithms, sines and cosines eight bins at once (the
// C library's vector functions). See docs/board.md, "Speed".
#pragma once

#include <array>
#include <memory>

#include "board/engine/filter_sums.h"
#include "board/engine/sqrt_hann_window.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::board {

// Points of the design's transforms.
inline constexpr int DesignPoints = 4 * FrameSize;

// One per engine, shared by its ears.
class BandFilterDesign {
 public:
  using BandGains = std::array<float, BandCount>;
  using Taps = std::array<float, FilterTaps>;

  BandFilterDesign();
  ~BandFilterDesign();
  // Taps with the overlap-add's magnitude response for `gains`, per ear
  // (left, right), the last one first: taps[e][FilterTaps - 1] weighs the
  // newest sample.
  void Design(const std::array<BandGains, 2>& gains, std::array<Taps, 2>& taps);

 private:
  struct Work;
  std::unique_ptr<Work> work_;
};

}  // namespace varnholt::board
