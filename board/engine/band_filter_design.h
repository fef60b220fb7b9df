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
// (by the real cepstrum) has the same magnitude and starts at once: with
// every gain equal it is that gain with no delay at all, exactly; where the
// gains differ between bands, frequencies near a change of gain arrive a
// little later.
//
// The zero-phase response is linear in the 16 band gains, so its spectrum is
// a table of 16 band responses made once, weighed by the gains. The
// cepstrum's transforms run both ears in one complex FFT (the left ear the
// real part, the right the imaginary), three per design of both; the
// logarithms, sines and cosines eight bins at once (the C library's vector
// functions). See docs/board.md, "Speed".
//
// The size of the cepstrum, chosen per design of both ears by one rule
// (DesignPointsFor). The log magnitude, sampled at the transform's bins, has
// a cepstrum without end; the transform folds what lies beyond half its
// points back onto the rest (the cepstrum's aliasing). That, and not the
// cut to 128 taps, is what a 256-point design loses against a 512-point one
// (measured: the 512-point cepstrum cut to 128 quefrencies gives the same
// taps; the minimum-phase response beyond 256 samples, which the short
// transform wraps round, lies 70 dB and more under the taps). The longer the
// cepstrum, the more folds back: it grows with the steepest step of the log
// magnitude between neighbouring bands, and with the depth of its valleys
// under its peaks. So the short design is taken where neither ear's gains
// step by more than ShortDesignStepDb between neighbouring bands nor spread
// over more than ShortDesignSpreadDb: there every band's power response is
// within 0.005 dB of the full design's (the largest over random shapes and
// a search for the worst; tests/board/band_filter_design_test.cpp holds it
// to 0.01), where a band 20 dB under its neighbours would be 0.04 dB off and
// one 40 dB under 0.17. Sound keeps to these bounds mostly (pink noise
// through a compressive fitting steps by 4 to 10 dB, spread over 10 to 20);
// a band the output limiter holds far under its neighbours takes the full
// design.
#pragma once

#include <array>
#include <memory>

#include "board/engine/filter_sums.h"
#include "board/engine/sqrt_hann_window.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::board {

// Points of the design's transforms: the full design, and the short one
// that the rule below (DesignPointsFor) takes where it is as good.
inline constexpr int FullDesignPoints = 4 * FrameSize;
inline constexpr int ShortDesignPoints = 2 * FrameSize;
// The short design's bounds on either ear's band gains: the steepest step
// between neighbouring bands, and the largest gain over the smallest.
inline constexpr float ShortDesignStepDb = 10.0f;
inline constexpr float ShortDesignSpreadDb = 20.0f;

// One per engine, shared by its ears.
class BandFilterDesign {
 public:
  using BandGains = std::array<float, BandCount>;
  using Taps = std::array<float, FilterTaps>;

  BandFilterDesign();
  ~BandFilterDesign();
  // Taps with the overlap-add's magnitude response for `gains`, per ear
  // (left, right), the last one first: taps[e][FilterTaps - 1] weighs the
  // newest sample. Over the points DesignPointsFor(gains) chooses.
  void Design(const std::array<BandGains, 2>& gains, std::array<Taps, 2>& taps);
  // The same over `points` (ShortDesignPoints or FullDesignPoints) whatever
  // the rule says, for measuring the rule.
  void DesignOver(int points, const std::array<BandGains, 2>& gains, std::array<Taps, 2>& taps);

 private:
  struct Work;
  std::unique_ptr<Work> work_;
};

// The rule: ShortDesignPoints where neither ear's gains step by more than
// ShortDesignStepDb between neighbouring bands nor spread over more than
// ShortDesignSpreadDb (a silent band beside a sounding one does both),
// FullDesignPoints otherwise.
int DesignPointsFor(const std::array<BandFilterDesign::BandGains, 2>& gains);

}  // namespace varnholt::board
