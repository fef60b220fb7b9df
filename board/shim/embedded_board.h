// SPDX-License-Identifier: GPL-3.0-or-later
// The board inside the calling process (VARNHOLT_BOARD=embedded), in a
// module of its own beside the DSP library: the library loads it, and with
// it the board's FFT and sound-file libraries, only when a program asks for
// the embedded board, so a program on the shared board never loads them.
//
// Every call first lets the board process the blocks that fell due since
// the previous call, so it runs in step with the wall clock. The caller
// makes one call at a time. Nothing lets an exception out.
#pragma once

#include <cstdint>

namespace varnholt::board::embedded {

// The module's file name, looked up beside the library.
inline constexpr char ModuleFileName[] = "libvarnholtdll-embedded.so";
// The one symbol the module exports: a function returning its calls.
inline constexpr char EntryName[] = "VarnholtEmbeddedBoard";

struct Calls {
  // Loads the program file (a native path); 0 when loaded, else -1 and the
  // board is unloaded.
  std::int32_t (*initialize)(const char* programFile);
  // Unloads; 0.
  std::int32_t (*close)();
  // The board's exchanges; -1 (Rx: 0, Fetch: nothing written) while unloaded.
  std::int32_t (*transmit)(std::int32_t code, std::int32_t payloadBytes);
  std::int32_t (*replyBytes)(std::int32_t code);
  std::int32_t (*put)(const std::int32_t* words, std::int32_t count);
  std::int32_t (*fetch)(std::int32_t* buffer, std::int32_t count);
  // Why the last initialize could not use its program file, for a person;
  // empty when it loaded one (or was given none).
  const char* (*programProblem)();
};

using Entry = const Calls* (*)();

}  // namespace varnholt::board::embedded
