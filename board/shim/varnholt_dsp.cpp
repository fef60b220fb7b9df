// The seven C functions over one simulated board. Every call first lets the
// board process the blocks that fell due since the previous call, so the
// board runs in step with the wall clock. Nothing here lets an exception out.
#include "board/include/varnholt_dsp.h"

#include <chrono>
#include <mutex>
#include <string>

#include "board/engine/real_fft.h"
#include "board/sim/block_pacer.h"
#include "board/sim/board.h"
#include "text/ansi_code_page.h"

namespace {

using varnholt::board::Board;
using varnholt::board::BlockPacer;

constexpr char VersionText[] = "VARNHOLTDLL simulated board 1.0.0";
constexpr int32_t Done = 0, Failed = -1;

struct Library {
  // The FFT planner lock is made first so that it outlives the board's FFT
  // plans when statics are destroyed at exit or unload.
  Library() { varnholt::board::FftPlannerLock(); }

  std::mutex lock;
  Board board;
  BlockPacer pacer;
};

Library& TheLibrary() {
  static Library library;
  return library;
}

std::chrono::nanoseconds Now() { return std::chrono::steady_clock::now().time_since_epoch(); }

// Runs `call` on the board under the lock after catching up with the clock.
template <typename Call>
int32_t WithBoard(Call call) {
  try {
    Library& library = TheLibrary();
    std::lock_guard guard(library.lock);
    if (library.board.Loaded()) library.board.RunBlocks(library.pacer.TakeDueBlocks(Now()));
    return call(library);
  } catch (...) {
    return Failed;
  }
}

}  // namespace

extern "C" {

int32_t VH_Initialize(const unsigned char* lengthPrefixedPath) {
  return WithBoard([&](Library& library) {
    library.board.Unload();
    if (lengthPrefixedPath == nullptr) return Failed;
    const std::string ansi(reinterpret_cast<const char*>(lengthPrefixedPath) + 1, lengthPrefixedPath[0]);
    const std::string utf8 = varnholt::AnsiToUtf8(ansi);
    if (!library.board.Load(std::filesystem::path(utf8))) return Failed;
    library.pacer.Start(Now());
    return Done;
  });
}

int32_t VH_Close(void) {
  return WithBoard([](Library& library) {
    library.board.Unload();
    return Done;
  });
}

const char* VH_DLLVer(void) { return VersionText; }

int32_t VH_DSPFuncTx(int32_t code, int32_t payloadBytes) {
  return WithBoard([&](Library& library) {
    library.board.Transmit(code, payloadBytes);
    return library.board.Loaded() ? Done : Failed;
  });
}

int32_t VH_DSPFuncRx(int32_t code) {
  return WithBoard([&](Library& library) { return library.board.ReplyBytes(code); });
}

int32_t VH_PutIntArray(const int32_t* words, int32_t count) {
  return WithBoard([&](Library& library) {
    library.board.Put(words, count);
    return library.board.Loaded() ? Done : Failed;
  });
}

int32_t VH_GetIntArray(int32_t* buffer, int32_t count) {
  return WithBoard([&](Library& library) {
    library.board.Fetch(buffer, count);
    return library.board.Loaded() ? Done : Failed;
  });
}

}  // extern "C"
