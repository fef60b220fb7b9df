// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated board behind the seven library functions: loads the DSP
// program file, runs its stimuli through the compressor engine, and answers
// the command exchanges. No clock: the caller says how many blocks to run.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "board/engine/compressor_engine.h"
#include "board/engine/output_limits.h"
#include "board/sim/exchange.h"
#include "board/sim/prepared_program.h"
#include "board/sim/stimulus.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::board {

class Board {
 public:
  // Starts afresh from the program file; a file that cannot be used leaves the
  // board unloaded. True when loaded.
  bool Load(const std::filesystem::path& programFile);
  // Starts afresh from a prepared program, as Load from its file does.
  void Load(const PreparedProgram& program);
  void Unload();
  bool Loaded() const { return engine_ != nullptr; }

  // Runs the stimuli through the engine for `count` blocks.
  void RunBlocks(int count);
  // Runs `count` samples per ear (any count; every 128th completes a
  // block): a null input takes that ear's stimulus, a null output is
  // dropped. Nothing happens while unloaded. Returns the blocks completed.
  int RunSamples(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int count);
  void RunBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight) {
    RunSamples(inLeft, inRight, outLeft, outRight, BlockSize);
  }

  // The exchanges of the seven library functions, for one caller (see
  // Exchange; other callers keep their own).
  void Put(const std::int32_t* words, std::int32_t count) { exchange_.Put(*this, words, count); }
  void Transmit(std::int32_t code, std::int32_t payloadBytes) { exchange_.Transmit(*this, code, payloadBytes); }
  std::int32_t ReplyBytes(std::int32_t code) { return exchange_.ReplyBytes(*this, code); }
  void Fetch(std::int32_t* buffer, std::int32_t count) { exchange_.Fetch(*this, buffer, count); }

  // What the exchanges do to the engine (nothing while unloaded).
  void Program(const ParamBlock& words);
  void Mute();
  void UnityGain();
  // The output limits (output_limits.h): a setting of the board beside its
  // program, kept through Load, Unload and every exchange; OutputLimits{}
  // on a new board.
  void SetLimits(const OutputLimits& limits);
  const OutputLimits& Limits() const { return limits_; }
  // Reply words of a read command; empty for other codes or while unloaded.
  std::vector<std::uint32_t> Reply(std::int32_t code) const;
  // The same into `into` without allocating (CompressorEngine::ReplyInto);
  // nothing while unloaded.
  void ReplyInto(std::int32_t code, std::span<std::uint32_t> into) const;

  // State as a status report shows it.
  bool Programmed() const { return programmed_; }
  bool Muted() const { return muted_; }
  bool Unity() const { return unity_; }
  // Blocks run since the last Load.
  std::int64_t BlocksRun() const { return blocksRun_; }
  // Changes with every Load and Unload, different across all boards.
  std::uint64_t Generation() const { return generation_; }

  // The engine, for looking inside; null while unloaded.
  const CompressorEngine* Engine() const { return engine_.get(); }

 private:
  std::unique_ptr<CompressorEngine> engine_;
  std::unique_ptr<Stimulus> left_, right_;
  // The stimuli's current block and how much of it was used.
  std::array<std::array<float, BlockSize>, 2> stimulus_{};
  int stimulusUsed_ = BlockSize;
  Exchange exchange_;
  bool programmed_ = false, muted_ = false, unity_ = false;
  OutputLimits limits_;
  std::int64_t blocksRun_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace varnholt::board
