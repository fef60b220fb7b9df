// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded board module (see embedded_board.h). Its state is made once
// and never destroyed, so that a call made while the process exits finds it
// intact.
#include "board/shim/embedded_board.h"

#include <chrono>
#include <string>

#include "board/engine/real_fft.h"
#include "board/sim/block_pacer.h"
#include "board/sim/board.h"
#include "board/sim/program_cache.h"

namespace varnholt::board::embedded {

namespace {

constexpr std::int32_t Done = 0, Failed = -1;

struct State {
  Board board;
  BlockPacer pacer;
  ProgramCache programs;
  std::string programProblem;
};

std::chrono::nanoseconds Now() { return std::chrono::steady_clock::now().time_since_epoch(); }

// The board, caught up with the wall clock.
State& Current() {
  static State* const state = [] {
    // The FFT planner lock is made first, so that it is there for as long
    // as anything can use it.
    FftPlannerLock();
    return new State;
  }();
  if (state->board.Loaded()) state->board.RunBlocks(state->pacer.TakeDueBlocks(Now()));
  return *state;
}

template <typename Call>
std::int32_t Guarded(std::int32_t failure, Call call) noexcept {
  try {
    return call(Current());
  } catch (...) {
    return failure;
  }
}

std::int32_t Initialize(const char* programFile) {
  return Guarded(Failed, [&](State& s) {
    s.board.Unload();
    s.programProblem.clear();
    const auto program = programFile == nullptr ? nullptr : s.programs.Get(programFile, &s.programProblem);
    if (program == nullptr) return Failed;
    s.board.Load(*program);
    s.pacer.Start(Now());
    return Done;
  });
}

std::int32_t Close() {
  return Guarded(Failed, [](State& s) {
    s.board.Unload();
    return Done;
  });
}

std::int32_t Transmit(std::int32_t code, std::int32_t payloadBytes) {
  return Guarded(Failed, [&](State& s) {
    s.board.Transmit(code, payloadBytes);
    return s.board.Loaded() ? Done : Failed;
  });
}

std::int32_t ReplyBytes(std::int32_t code) {
  return Guarded(0, [&](State& s) { return s.board.ReplyBytes(code); });
}

std::int32_t Put(const std::int32_t* words, std::int32_t count) {
  return Guarded(Failed, [&](State& s) {
    s.board.Put(words, count);
    return s.board.Loaded() ? Done : Failed;
  });
}

std::int32_t Fetch(std::int32_t* buffer, std::int32_t count) {
  return Guarded(Failed, [&](State& s) {
    s.board.Fetch(buffer, count);
    return s.board.Loaded() ? Done : Failed;
  });
}

const char* ProgramProblem() {
  try {
    return Current().programProblem.c_str();
  } catch (...) {
    return "";
  }
}

constexpr Calls TheCalls{Initialize, Close, Transmit, ReplyBytes, Put, Fetch, ProgramProblem};

}  // namespace

}  // namespace varnholt::board::embedded

extern "C" __attribute__((visibility("default"))) const varnholt::board::embedded::Calls* VarnholtEmbeddedBoard() {
  return &varnholt::board::embedded::TheCalls;
}
