// The simulated board behind the seven library functions: loads the DSP
// program file, runs its stimuli through the compressor engine, and answers
// the command exchanges. No clock: the caller says how many blocks to run.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "board/engine/compressor_engine.h"
#include "board/sim/stimulus.h"

namespace varnholt::board {

inline constexpr std::int32_t CmdProgram = 100, CmdMute = 101, CmdUnityGain = 102;
inline constexpr std::int32_t ProgramPayloadBytes = 392;

class Board {
 public:
  // Starts afresh from the program file; a file that cannot be used leaves the
  // board unloaded. True when loaded.
  bool Load(const std::filesystem::path& programFile);
  void Unload();
  bool Loaded() const { return engine_ != nullptr; }

  // Runs the stimuli through the engine for `count` blocks.
  void RunBlocks(int count);

  // The parameter block for a following Transmit(CmdProgram, 392): exactly
  // 98 words, else nothing is held.
  void Put(const std::int32_t* words, std::int32_t count);
  void Transmit(std::int32_t code, std::int32_t payloadBytes);
  // Bytes of the reply to the last Transmit of that code; makes that reply
  // the one Fetch delivers.
  std::int32_t ReplyBytes(std::int32_t code);
  // Writes exactly `count` words: the pending reply, zeros past its end or
  // when none is pending. The reply is delivered once.
  void Fetch(std::int32_t* buffer, std::int32_t count);

  // The engine, for looking inside; null while unloaded.
  const CompressorEngine* Engine() const { return engine_.get(); }

 private:
  std::unique_ptr<CompressorEngine> engine_;
  std::unique_ptr<Stimulus> left_, right_;
  std::optional<std::array<std::uint32_t, 98>> putBlock_;
  std::map<std::int32_t, std::vector<std::uint32_t>> replies_;
  std::vector<std::uint32_t> pending_;
};

}  // namespace varnholt::board
