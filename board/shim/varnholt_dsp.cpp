// The seven C functions. By default they are a client of the board server
// (board/client): VH_Initialize connects, starting varnholt-board when none
// answers, and every call is one exchange with a deadline. With
// VARNHOLT_BOARD=embedded the board runs inside the caller instead: every
// call first lets it process the blocks that fell due since the previous
// call, so it runs in step with the wall clock.
//
// The library's state is made once and never destroyed, so a call made
// while the process exits (from an atexit handler or a thread still running)
// finds it intact; once exit has begun every call fails. Nothing here lets
// an exception out.
#include "board/include/varnholt_dsp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include "board/client/board_functions.h"
#include "board/client/server_start.h"
#include "board/engine/real_fft.h"
#include "board/sim/block_pacer.h"
#include "board/sim/board.h"
#include "board/wire/socket_path.h"

namespace {

using varnholt::board::Board;
using varnholt::board::BlockPacer;
using varnholt::board::client::BoardConnection;

constexpr int32_t Done = 0, Failed = -1;

struct Library {
  std::mutex lock;
  bool exiting = false;
  const bool embedded = [] {
    const char* mode = std::getenv("VARNHOLT_BOARD");
    return mode != nullptr && std::strcmp(mode, "embedded") == 0;
  }();
  // Embedded mode.
  Board board;
  BlockPacer pacer;
  // Shared mode: the connection to the server, none until VH_Initialize and
  // after a failed exchange (the board then counts as unloaded).
  std::optional<BoardConnection> connection;
};

void MarkExiting() noexcept;

Library& TheLibrary() {
  static Library* const library = [] {
    // The FFT planner lock is made first, so that it is there for as long
    // as anything can use it.
    varnholt::board::FftPlannerLock();
    auto* made = new Library;
    std::atexit(MarkExiting);
    return made;
  }();
  return *library;
}

void MarkExiting() noexcept {
  Library& library = TheLibrary();
  std::lock_guard guard(library.lock);
  library.exiting = true;
}

std::chrono::nanoseconds Now() { return std::chrono::steady_clock::now().time_since_epoch(); }

// Runs `call` with the library held; `failure` when exiting or it threw.
template <typename Call>
int32_t WithLibrary(int32_t failure, Call call) {
  try {
    Library& library = TheLibrary();
    std::lock_guard guard(library.lock);
    if (library.exiting) return failure;
    if (library.embedded && library.board.Loaded()) library.board.RunBlocks(library.pacer.TakeDueBlocks(Now()));
    return call(library);
  } catch (...) {
    return failure;
  }
}

// One exchange with the server; a failed one drops the connection.
template <typename Exchange>
int32_t OverConnection(Library& library, int32_t failure, Exchange exchange) {
  if (!library.connection || !library.connection->Connected()) return failure;
  const std::optional<int32_t> result = exchange(*library.connection);
  if (!result) library.connection.reset();
  return result.value_or(failure);
}

// Why a program file that did not load cannot be used, for a person.
std::string ProgramFileProblem(const std::filesystem::path& path) {
  if (path.empty()) return "no file named";
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  if (::access(path.c_str(), R_OK) != 0) return std::strerror(errno);
  return "not a valid DSP program file";
}

void SayOnStandardError(const std::string& line) {
  const std::string text = "varnholtdll: " + line + "\n";
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text.data(), text.size());
}

int32_t InitializeShared(Library& library, const std::filesystem::path& path) {
  const varnholt::board::client::StartOptions start{varnholt::board::wire::BoardSocketPath(), {}, {}};
  // A connection left from before may lead to a server that died since:
  // then connect (or start) once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!library.connection || !library.connection->Connected()) {
      std::string error;
      library.connection = varnholt::board::client::ConnectOrStart(start, error);
      if (!library.connection) {
        SayOnStandardError(error);
        return Failed;
      }
    }
    if (const auto result = library.connection->Initialize(path.string())) return *result;
    library.connection.reset();
  }
  SayOnStandardError("the board server does not answer");
  return Failed;
}

}  // namespace

extern "C" {

int32_t VH_Initialize(const unsigned char* lengthPrefixedPath) {
  return WithLibrary(Failed, [&](Library& library) {
    if (library.embedded) library.board.Unload();
    if (lengthPrefixedPath == nullptr) {
      if (!library.embedded) OverConnection(library, Failed, [](BoardConnection& c) { return c.Close(); });
      return Failed;
    }
    const std::filesystem::path path = varnholt::board::client::ProgramPathFromLengthPrefixed(lengthPrefixedPath);
    int32_t result = Failed;
    if (library.embedded) {
      if (library.board.Load(path)) {
        library.pacer.Start(Now());
        result = Done;
      }
    } else {
      result = InitializeShared(library, path);
      if (result != Done && !library.connection) return Failed;  // already said why
    }
    if (result != Done) SayOnStandardError("cannot use the DSP program file " + path.string() + ": " + ProgramFileProblem(path));
    return result;
  });
}

int32_t VH_Close(void) {
  return WithLibrary(Failed, [](Library& library) {
    if (library.embedded) {
      library.board.Unload();
      return Done;
    }
    return OverConnection(library, Failed, [](BoardConnection& c) { return c.Close(); });
  });
}

const char* VH_DLLVer(void) { return varnholt::board::client::BoardVersionText; }

int32_t VH_DSPFuncTx(int32_t code, int32_t payloadBytes) {
  return WithLibrary(Failed, [&](Library& library) {
    if (!library.embedded) return OverConnection(library, Failed, [&](BoardConnection& c) { return c.Transmit(code, payloadBytes); });
    library.board.Transmit(code, payloadBytes);
    return library.board.Loaded() ? Done : Failed;
  });
}

int32_t VH_DSPFuncRx(int32_t code) {
  return WithLibrary(0, [&](Library& library) {
    if (!library.embedded) return OverConnection(library, 0, [&](BoardConnection& c) { return c.ReplySize(code); });
    return library.board.ReplyBytes(code);
  });
}

int32_t VH_PutIntArray(const int32_t* words, int32_t count) {
  return WithLibrary(Failed, [&](Library& library) {
    if (!library.embedded) return OverConnection(library, Failed, [&](BoardConnection& c) { return c.Put(words, count); });
    library.board.Put(words, count);
    return library.board.Loaded() ? Done : Failed;
  });
}

int32_t VH_GetIntArray(int32_t* buffer, int32_t count) {
  const int32_t result = WithLibrary(Failed, [&](Library& library) {
    if (!library.embedded) return OverConnection(library, Failed, [&](BoardConnection& c) { return c.Get(buffer, count); });
    library.board.Fetch(buffer, count);
    return library.board.Loaded() ? Done : Failed;
  });
  // A failed exchange delivers zeros, as an unloaded board does.
  if (result != Done && buffer != nullptr && count > 0) std::memset(buffer, 0, sizeof(int32_t) * static_cast<std::size_t>(count));
  return result;
}

}  // extern "C"
