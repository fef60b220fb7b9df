// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated board's signal path: two ears, 24 kHz, blocks of 128 samples
// analysed as two 128-point FFT frames, 16 bands of 4 bins, a static gain
// rule per band and ear, attack/release smoothing of the gains, and the
// output limits after them (output_limiter.h). The gains a block decides
// reach the sound through a minimum-phase filter per ear (band_gain_filter.h)
// from the block's end on; the filter has no delay of its own
// (LatencySamples() is 0), so the sound is not held back, whatever stretches
// it arrives in.
// No clock of its own: the caller feeds it samples.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "board/engine/output_limits.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::board {

// The rate, the block size, bands and bins are the protocol's (SampleRate,
// BlockSize, BandCount, BinCount).

class CompressorEngine {
 public:
  CompressorEngine();
  ~CompressorEngine();
  CompressorEngine(CompressorEngine&&) noexcept;
  CompressorEngine& operator=(CompressorEngine&&) noexcept;
  CompressorEngine(const CompressorEngine&) = delete;
  CompressorEngine& operator=(const CompressorEngine&) = delete;

  // The parameter block (layout in protocol/dsp_protocol.h). Ends mute and unity.
  void Program(const ParamBlock& words);
  // Both outputs silent until the next Program.
  void Mute();
  // Both inputs pass at gain 1 until the next Program.
  void UnityGain();
  // The output limits (output_limits.h), kept by Program, Mute and
  // UnityGain; a new engine has OutputLimits{} (no band limit, the default
  // ceiling). The limiters release with the programmed release time.
  void SetLimits(const OutputLimits& limits);
  const OutputLimits& Limits() const;
  // `count` samples per ear in and out (any count, 0 included); every 128th
  // sample taken in completes a block, whose gains apply from the next
  // sample on. Input and output may be the same buffers. Returns the blocks
  // completed.
  int Process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int count);
  // Process of one block of 128 samples per ear.
  void ProcessBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight) {
    Process(inLeft, inRight, outLeft, outRight, BlockSize);
  }
  // The fixed delay of the filter, in samples: 0 (minimum phase).
  int LatencySamples() const;
  // Reply words of the read commands (layouts in protocol/dsp_protocol.h);
  // empty for any other code.
  std::vector<std::uint32_t> Reply(std::int32_t code) const;
  // The same without allocating, for the audio thread: the ReplyWords(code)
  // words written to the start of `into`; nothing when it is shorter.
  void ReplyInto(std::int32_t code, std::span<std::uint32_t> into) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace varnholt::board
