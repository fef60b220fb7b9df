// SPDX-License-Identifier: GPL-3.0-or-later
// The seven C functions. By default they are a client of the board server
// (board/client): VH_Initialize connects, starting varnholt-board when none
// answers, and every call is one exchange with a deadline. A connection that
// was lost is made again at the next call, as a power-cycled board comes
// back: connecting (or starting a server) and loading the program file of the
// last VH_Initialize again when the board does not have it loaded, and
// putting the parameter block again when one was put and not yet sent. A
// board found started afresh (another server process) is said by the next
// call that is done (VH_DONE_ON_NEW_BOARD); a call that reached no board
// gives VH_NO_BOARD. With
// VARNHOLT_BOARD=embedded the board runs inside the caller instead, in the
// module beside the library (embedded_board.h), loaded at the first call.
//
// The library's state is made once and never destroyed, so a call made
// while the process exits (from an atexit handler or a thread still running)
// finds it intact; once exit has begun every call fails. Nothing here lets
// an exception out.
#include "board/include/varnholt_dsp.h"

#include <dlfcn.h>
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
#include <vector>

#include "board/client/library_version.h"
#include "board/client/program_path.h"
#include "board/client/server_start.h"
#include "board/shim/embedded_board.h"
#include "board/wire/socket_path.h"
#include "protocol/dsp_protocol.h"

namespace {

using varnholt::ParamBlockWords;
using varnholt::board::client::BoardConnection;
namespace embedded = varnholt::board::embedded;

constexpr int32_t Done = VH_DONE, Failed = VH_FAILED, NoBoard = VH_NO_BOARD;
// After a server that did not answer, or a failed attempt to reach one, the
// next attempt waits this long: until then calls fail at once, so a stopped
// server costs the caller one deadline, not one per call.
constexpr std::chrono::milliseconds ReconnectPause{2000};

struct Library {
  std::mutex lock;
  bool exiting = false;
  const bool embedded = [] {
    const char* mode = std::getenv("VARNHOLT_BOARD");
    return mode != nullptr && std::strcmp(mode, "embedded") == 0;
  }();
  // Embedded mode: the module's calls, once loaded.
  const embedded::Calls* board = nullptr;
  bool moduleFailed = false;
  // Shared mode: the connection to the server, none until VH_Initialize and
  // after a failed exchange.
  std::optional<BoardConnection> connection;
  // The program file the board should hold (of the last VH_Initialize that
  // loaded it; empty after VH_Close or a failed load): a lost connection is
  // made again only while there is one.
  std::filesystem::path program;
  std::chrono::steady_clock::time_point nextAttempt{};
  // The server process of the connection made last (0: none yet), and
  // whether a new one was reached that no call has said yet.
  std::uint32_t boardPid = 0;
  bool restartUnsaid = false;
  // The parameter block the board holds for the next VH_DSPFuncTx (a
  // server keeps it per connection): put again on a new connection.
  std::optional<std::vector<int32_t>> putBlock;
};

void MarkExiting() noexcept;
void SayOnStandardError(const std::string& line);

Library& TheLibrary() {
  static Library* const library = [] {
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

// The embedded board module beside this library, loaded once (and never
// unloaded); null when it cannot be, said once on standard error.
const embedded::Calls* EmbeddedBoard(Library& library) {
  if (library.board != nullptr || library.moduleFailed) return library.board;
  Dl_info self{};
  std::filesystem::path module = embedded::ModuleFileName;
  if (::dladdr(reinterpret_cast<void*>(&EmbeddedBoard), &self) != 0 && self.dli_fname != nullptr) {
    module = std::filesystem::path(self.dli_fname).parent_path() / embedded::ModuleFileName;
  }
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  const auto entry = handle == nullptr ? nullptr : reinterpret_cast<embedded::Entry>(::dlsym(handle, embedded::EntryName));
  if (entry == nullptr) {
    const char* why = ::dlerror();
    SayOnStandardError("cannot load the embedded board " + module.string() + ": " + (why != nullptr ? why : "no entry"));
    library.moduleFailed = true;
    return nullptr;
  }
  library.board = entry();
  return library.board;
}

// Runs `call` with the library held; `failure` when exiting, when the
// embedded board is asked for and cannot be loaded, or when it threw.
template <typename Call>
int32_t WithLibrary(int32_t failure, Call call) {
  try {
    Library& library = TheLibrary();
    std::lock_guard guard(library.lock);
    if (library.exiting) return failure;
    if (library.embedded && EmbeddedBoard(library) == nullptr) return failure;
    return call(library);
  } catch (...) {
    return failure;
  }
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

// The server's word on why the program file did not load, else a guess.
std::string ServerProgramProblem(Library& library, const std::filesystem::path& path) {
  if (library.connection && !library.connection->Refusal().empty()) return library.connection->Refusal();
  const auto status = library.connection ? library.connection->GetStatus() : std::nullopt;
  if (status && !status->programProblem.empty()) return status->programProblem;
  return ProgramFileProblem(path);
}

// The embedded board's word on why the program file did not load, else a guess.
std::string EmbeddedProgramProblem(Library& library, const std::filesystem::path& path) {
  const std::string problem = library.board->programProblem();
  return problem.empty() ? ProgramFileProblem(path) : problem;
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
    const auto result = library.connection->Initialize(path.string());
    const auto status = result ? library.connection->GetStatus() : std::nullopt;
    if (status) {
      library.boardPid = status->pid;
      return *result;
    }
    library.connection.reset();
  }
  SayOnStandardError("the board server does not answer");
  return Failed;
}

// Brings a connection just made to where the lost one was: the program file
// loaded and the put block held. Nothing when done, else why not.
std::optional<std::string> CatchUp(Library& library) {
  BoardConnection& board = *library.connection;
  const auto status = board.GetStatus();
  if (!status) return "the board server does not answer";
  if (library.boardPid != 0 && status->pid != library.boardPid) library.restartUnsaid = true;
  library.boardPid = status->pid;
  if (!status->loaded || status->program != library.program.string()) {
    const auto loaded = board.Initialize(library.program.string());
    if (!loaded) return "the board server does not answer";
    if (*loaded != Done) {
      return "cannot use the DSP program file " + library.program.string() + ": " + ProgramFileProblem(library.program);
    }
  }
  if (library.putBlock) {
    const auto put = board.Put(library.putBlock->data(), static_cast<int32_t>(library.putBlock->size()));
    if (put != Done) return "the board server does not take the parameter block again";
  }
  return std::nullopt;
}

// Reaches the board again after a lost connection: connects (starting a
// server when none runs), loads the program file when the board does not
// hold it and puts the parameter block that was put and not yet sent. False,
// with the reason said once on standard error, when it cannot; no attempt
// before `nextAttempt`.
bool Reconnect(Library& library) {
  if (library.program.empty() || std::chrono::steady_clock::now() < library.nextAttempt) return false;
  std::string error;
  library.connection = varnholt::board::client::ConnectOrStart({varnholt::board::wire::BoardSocketPath(), {}, {}}, error);
  if (library.connection) {
    const auto problem = CatchUp(library);
    if (!problem) return true;
    error = *problem;
    library.connection.reset();
  }
  SayOnStandardError(error);
  library.nextAttempt = std::chrono::steady_clock::now() + ReconnectPause;
  return false;
}

// One exchange with the server, after reaching it again when the connection
// was lost; `noBoard` when no board answered. A server found gone during the
// exchange is reached again and the exchange made once more; one that did
// not answer in time is left alone for ReconnectPause.
template <typename Exchange>
int32_t OverConnection(Library& library, int32_t noBoard, Exchange exchange) {
  if ((!library.connection || !library.connection->Connected()) && !Reconnect(library)) return noBoard;
  std::optional<int32_t> result = exchange(*library.connection);
  if (!result) {
    const bool gone = library.connection->ClosedByPeer();
    library.connection.reset();
    library.nextAttempt = std::chrono::steady_clock::now() + (gone ? std::chrono::milliseconds(0) : ReconnectPause);
    if (gone && Reconnect(library)) {
      result = exchange(*library.connection);
      if (!result) library.connection.reset();
    }
  }
  return result.value_or(noBoard);
}

// A call's result as the caller gets it: a board found started afresh is
// said by the first call done since.
int32_t Said(Library& library, int32_t result) {
  if (result != Done || !library.restartUnsaid) return result;
  library.restartUnsaid = false;
  return VH_DONE_ON_NEW_BOARD;
}

}  // namespace

extern "C" {

int32_t VH_Initialize(const unsigned char* lengthPrefixedPath) {
  return WithLibrary(Failed, [&](Library& library) {
    library.program.clear();
    library.putBlock.reset();
    library.restartUnsaid = false;
    if (lengthPrefixedPath == nullptr) {
      if (library.embedded) {
        library.board->initialize(nullptr);
      } else {
        OverConnection(library, NoBoard, [](BoardConnection& c) { return c.Close(); });
      }
      return Failed;
    }
    const std::filesystem::path path = varnholt::board::client::ProgramPathFromLengthPrefixed(lengthPrefixedPath);
    int32_t result = Failed;
    if (library.embedded) {
      result = library.board->initialize(path.c_str());
    } else {
      result = InitializeShared(library, path);
      if (result != Done && !library.connection) return NoBoard;  // already said why
    }
    if (result != Done) {
      SayOnStandardError("cannot use the DSP program file " + path.string() + ": " +
                         (library.embedded ? EmbeddedProgramProblem(library, path) : ServerProgramProblem(library, path)));
    } else if (!library.embedded) {
      library.program = path;
    }
    return result;
  });
}

int32_t VH_Close(void) {
  return WithLibrary(Failed, [](Library& library) {
    if (library.embedded) return library.board->close();
    library.program.clear();
    library.putBlock.reset();
    return Said(library, OverConnection(library, NoBoard, [](BoardConnection& c) { return c.Close(); }));
  });
}

const char* VH_DLLVer(void) { return varnholt::board::client::BoardVersionText; }

int32_t VH_DSPFuncTx(int32_t code, int32_t payloadBytes) {
  return WithLibrary(Failed, [&](Library& library) {
    if (library.embedded) return library.board->transmit(code, payloadBytes);
    const int32_t result =
        OverConnection(library, NoBoard, [&](BoardConnection& c) { return c.Transmit(code, payloadBytes); });
    // The board takes the put block with any command it was given.
    if (result != NoBoard) library.putBlock.reset();
    // Held by another client's run: said, so the -1 is not taken for an unloaded board.
    if (library.connection && !library.connection->Refusal().empty()) {
      SayOnStandardError("the board refused command " + std::to_string(code) + ": " + library.connection->Refusal());
    }
    return Said(library, result);
  });
}

int32_t VH_DSPFuncRx(int32_t code) {
  return WithLibrary(0, [&](Library& library) {
    if (!library.embedded) return OverConnection(library, 0, [&](BoardConnection& c) { return c.ReplySize(code); });
    return library.board->replyBytes(code);
  });
}

int32_t VH_PutIntArray(const int32_t* words, int32_t count) {
  return WithLibrary(Failed, [&](Library& library) {
    if (library.embedded) return library.board->put(words, count);
    const int32_t result = OverConnection(library, NoBoard, [&](BoardConnection& c) { return c.Put(words, count); });
    // What the board holds now: the block when it took one, else nothing.
    library.putBlock.reset();
    if (result == Done && words != nullptr && count == ParamBlockWords) library.putBlock.emplace(words, words + count);
    return Said(library, result);
  });
}

int32_t VH_GetIntArray(int32_t* buffer, int32_t count) {
  const int32_t result = WithLibrary(Failed, [&](Library& library) {
    if (library.embedded) return library.board->fetch(buffer, count);
    return Said(library, OverConnection(library, NoBoard, [&](BoardConnection& c) { return c.Get(buffer, count); }));
  });
  // A failed exchange delivers zeros, as an unloaded board does.
  if (result < Done && buffer != nullptr && count > 0) std::memset(buffer, 0, sizeof(int32_t) * static_cast<std::size_t>(count));
  return result;
}

}  // extern "C"
