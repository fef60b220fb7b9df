// SPDX-License-Identifier: GPL-3.0-or-later
// The built library, loaded by path as the tool loads it. The tests run
// twice: against the board server (each run on its own socket, the server
// stopped at the end) and with VARNHOLT_BOARD=embedded.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "board/client/board_connection.h"
#include "board/include/varnholt_dsp.h"
#include "board/shim/embedded_board.h"
#include "tests/board/board_test_support.h"
#include "tests/board/server_process.h"
#include "tests/support/loaded_library.h"

extern char** environ;

namespace varnholt::board {
namespace {

using testing::Db;
using testing::Factor;
using testing::TempFolder;
using testing::Value;
using testing::Words;

class LibraryTest : public ::testing::Test {
 protected:
  static bool Embedded() {
    const char* mode = std::getenv("VARNHOLT_BOARD");
    return mode != nullptr && std::string(mode) == "embedded";
  }
  static std::filesystem::path Socket() { return socketFolder_->path() / "run" / "board.sock"; }
  // The server the library started (shared mode).
  static std::optional<std::uint32_t> ServerPid() {
    std::string error;
    auto board = client::BoardConnection::Connect(Socket(), error);
    const auto status = board ? board->GetStatus() : std::nullopt;
    return status ? std::optional(status->pid) : std::nullopt;
  }

  static void SetUpTestSuite() {
    socketFolder_ = new TempFolder;
    ::setenv("VARNHOLT_BOARD_SOCKET", Socket().c_str(), 1);
    // Stopped at the end; should this process die first, the server the
    // library started ends by itself soon after.
    ::setenv("VARNHOLT_BOARD_IDLE_EXIT", "10", 1);
    handle_ = dlopen(VARNHOLT_BOARD_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    ASSERT_NO_THROW(f_ = test_support::LoadedLibrary(handle_));
  }
  static void TearDownTestSuite() {
    std::string error;
    if (auto board = client::BoardConnection::Connect(Socket(), error)) board->Stop();
    delete socketFolder_;
  }
  void SetUp() override { ASSERT_NE(f_.getIntArray, nullptr) << "the library did not load"; }
  void TearDown() override {
    if (f_.close != nullptr) f_.close();
  }

  // The path as the tool hands it over: a length byte, then exactly that many
  // bytes on the heap, nothing after them.
  static std::int32_t Initialize(const std::string& ansiPath) {
    auto bytes = std::make_unique<unsigned char[]>(ansiPath.size() + 1);
    bytes[0] = static_cast<unsigned char>(ansiPath.size());
    std::memcpy(bytes.get() + 1, ansiPath.data(), ansiPath.size());
    return f_.initialize(bytes.get());
  }
  static std::vector<std::int32_t> Read(std::int32_t code) {
    f_.dspFuncTx(code, 0);
    std::vector<std::int32_t> words(static_cast<std::size_t>(f_.dspFuncRx(code)) / WordBytes);
    f_.getIntArray(words.data(), static_cast<std::int32_t>(words.size()));
    return words;
  }
  static void Program(const testing::Setting& setting) {
    const auto words = Words(setting);
    std::vector<std::int32_t> block(words.begin(), words.end());
    f_.putIntArray(block.data(), ParamBlockWords);
    f_.dspFuncTx(CmdProgram, ProgramPayloadBytes);
  }
  static void ExpectUnloaded() {
    for (std::int32_t code : {CmdReadGains, CmdReadTxFunction, CmdReadTxInUse, CmdReadKnees, CmdReadInputMagnitudes,
                              CmdReadAttackRelease}) {
      f_.dspFuncTx(code, 0);
      EXPECT_EQ(f_.dspFuncRx(code), 0) << code;
    }
    std::int32_t buffer[3] = {5, 5, 5};
    f_.getIntArray(buffer, 2);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(buffer[2], 5);
  }

  // What `call` wrote on this process's standard error.
  template <typename Call>
  static std::string StandardErrorOf(Call call) {
    TempFolder folder;
    const auto log = folder.path() / "stderr.txt";
    const int saved = ::dup(STDERR_FILENO);
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(logFd, STDERR_FILENO);
    call();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(logFd);
    std::ifstream said(log);
    return std::string((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
  }

  static inline TempFolder* socketFolder_ = nullptr;
  static inline void* handle_ = nullptr;
  static inline LibraryFunctions f_{};
};

TEST_F(LibraryTest, VersionText) { EXPECT_STREQ(f_.dllVersion(), "VARNHOLTDLL simulated board 1.0.0"); }

TEST_F(LibraryTest, DefaultProgramFileBesideTheLibraryLoadsAndRunsNoise) {
  ASSERT_EQ(Initialize(VARNHOLT_BIN_PROGRAM_FILE), 0);
  const struct {
    std::int32_t code, bytes;
  } sizes[] = {{200, 256}, {201, 1024}, {202, 512}, {203, 128}, {204, 1024}, {205, 8}};
  for (const auto& s : sizes) {
    f_.dspFuncTx(s.code, 0);
    EXPECT_EQ(f_.dspFuncRx(s.code), s.bytes) << s.code;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const auto magnitudes = Read(CmdReadInputMagnitudes);
  for (int k = 0; k < 128; ++k) EXPECT_GT(Value(magnitudes[k]), 0.0f) << "input bin " << k;
}

TEST_F(LibraryTest, SimulatedTimeFollowsTheWallClock) {
  TempFolder folder;
  ASSERT_EQ(Initialize(folder.Write("p.OUT",
                                    "sample_rate = 24000\nblock_size = 128\nleft = tone 1875 70\nright = silence\n")
                           .string()),
            0);
  // A long attack makes the gain in use a clock: after n blocks it stands at
  // 0.1 + 0.9·exp(-n / 1000).
  const auto before = std::chrono::steady_clock::now();
  Program({.highDb = -20.0, .lowDb = -20.0, .attack = 1000});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto gains = Read(CmdReadTxInUse);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  const double blocks = -1000.0 * std::log((Value(gains[9]) - Factor(-20.0)) / (1.0 - Factor(-20.0)));
  // The server's engine thread runs on its own and may be a few blocks
  // behind or catching up on a loaded machine; in process, the calls catch up.
  const double slack = Embedded() ? 0.0 : 2.0;
  EXPECT_GE(blocks, 17.5 - slack);
  EXPECT_LE(blocks, seconds * SampleRate / BlockSize + 1.5 + slack);
}

TEST_F(LibraryTest, ProgramAndReadBack) {
  TempFolder folder;
  ASSERT_EQ(Initialize(folder.Write("p.OUT", "sample_rate = 24000\nblock_size = 128\nleft = silence\nright = silence\n")
                           .string()),
            0);
  EXPECT_EQ(Read(CmdReadAttackRelease), (std::vector<std::int32_t>{0, 0}));
  Program({.highDb = 20.0, .lowDb = -6.0, .kneeDbSpl = 80.0, .attack = 1, .release = 5});
  EXPECT_EQ(Read(CmdReadAttackRelease), (std::vector<std::int32_t>{1, 5}));
  const auto gains = Read(CmdReadGains);
  ASSERT_EQ(gains.size(), 64u);
  EXPECT_FLOAT_EQ(Value(gains[0]), 10.0f);
  EXPECT_FLOAT_EQ(Value(gains[63]), Factor(-6.0));
  EXPECT_FLOAT_EQ(Value(Read(CmdReadKnees)[31]), Factor(180.0));
  f_.dspFuncTx(CmdMute, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Value(Read(CmdReadTxInUse)[0]), 0.0f) << "muted";
}

TEST_F(LibraryTest, MissingOrInvalidProgramFileLeavesTheBoardUnloaded) {
  TempFolder folder;
  const std::string invalid = folder.Write("bad.OUT", "sample_rate = 24000\n").string();
  for (const std::string& path : {(folder.path() / "missing.OUT").string(), invalid, folder.path().string(),
                                  std::string()}) {
    Initialize(path);
    ExpectUnloaded();
    Program({});
    f_.dspFuncTx(CmdMute, 0);
    ExpectUnloaded();
  }
  EXPECT_EQ(f_.initialize(nullptr), -1);
  ExpectUnloaded();
}

TEST_F(LibraryTest, AProgramFileTheBoardCannotUseIsNamedWithItsReason) {
  TempFolder folder;
  const auto file = folder.Write("high.OUT", "sample_rate = 24000\nblock_size = 128\nleft = tone 12000 70\nright = silence\n");
  const auto log = folder.path() / "stderr.txt";
  const int savedError = ::dup(STDERR_FILENO);
  const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::dup2(logFd, STDERR_FILENO);
  Initialize(file.string());
  ::dup2(savedError, STDERR_FILENO);
  ::close(savedError);
  ::close(logFd);
  ExpectUnloaded();
  std::ifstream said(log);
  const std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "varnholtdll: cannot use the DSP program file " + file.string() +
                      ": line 3: the tone's frequency must be above 0 and below 12000 Hz, not '12000'\n");
}

TEST_F(LibraryTest, PathIsWindows1252AndEndsAtItsLength) {
  TempFolder folder;
  const std::string program = "sample_rate = 24000\nblock_size = 128\nleft = silence\nright = silence\n";
  folder.Write("caf\xC3\xA9/p.OUT", program);
  const std::string ansiFolder = folder.path().string() + "/caf\xE9";
  EXPECT_EQ(Initialize(ansiFolder + "/p.OUT"), 0);
  f_.dspFuncTx(CmdReadAttackRelease, 0);
  EXPECT_EQ(f_.dspFuncRx(CmdReadAttackRelease), 8);
  // The bytes after the length are not part of the path.
  folder.Write("p.OUT", program);
  const std::string path = (folder.path() / "p.OUT").string();
  std::string withTail = path + "XYZ";
  withTail.insert(withTail.begin(), static_cast<char>(path.size()));
  EXPECT_EQ(f_.initialize(reinterpret_cast<const unsigned char*>(withTail.c_str())), 0);
  f_.close();
  ExpectUnloaded();
}

TEST_F(LibraryTest, MalformedCallsAreHarmless) {
  ASSERT_EQ(Initialize(VARNHOLT_BIN_PROGRAM_FILE), 0);
  std::int32_t buffer[4] = {9, 9, 9, 9};
  f_.putIntArray(nullptr, ParamBlockWords);
  f_.putIntArray(buffer, 0);
  f_.putIntArray(buffer, -1);
  f_.dspFuncTx(CmdProgram, ProgramPayloadBytes);
  f_.dspFuncTx(CmdProgram, -ProgramPayloadBytes);
  f_.dspFuncTx(12345, 1 << 30);
  EXPECT_EQ(f_.dspFuncRx(12345), 0);
  EXPECT_EQ(f_.dspFuncRx(CmdReadKnees), 0) << "nothing sent";
  f_.getIntArray(nullptr, 10);
  f_.getIntArray(buffer, -2);
  f_.getIntArray(buffer, 3);
  EXPECT_EQ(std::vector<std::int32_t>(buffer, buffer + 4), (std::vector<std::int32_t>{0, 0, 0, 9}));
  EXPECT_EQ(Read(CmdReadAttackRelease), (std::vector<std::int32_t>{0, 0})) << "still unprogrammed";
  f_.close();
  f_.close();
  ExpectUnloaded();
}

TEST_F(LibraryTest, StoppedServerFailsCallsWithinTheDeadlineAndAKilledOneComesBackWithItsProgram) {
  if (Embedded()) GTEST_SKIP() << "no server in embedded mode";
  ASSERT_EQ(Initialize(VARNHOLT_BIN_PROGRAM_FILE), 0);
  const auto pid = ServerPid();
  ASSERT_TRUE(pid);
  ASSERT_EQ(Read(CmdReadAttackRelease).size(), 2u);
  ::kill(static_cast<pid_t>(*pid), SIGSTOP);
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(f_.dspFuncTx(CmdReadAttackRelease, 0), VH_NO_BOARD);
  const auto waited = std::chrono::steady_clock::now() - before;
  EXPECT_GE(waited, std::chrono::milliseconds(900)) << "gave up before the deadline";
  EXPECT_LT(waited, std::chrono::milliseconds(1500)) << "waited past the deadline";
  // The board now counts as unloaded: the calls fail at once.
  const auto after = std::chrono::steady_clock::now();
  ExpectUnloaded();
  EXPECT_LT(std::chrono::steady_clock::now() - after, std::chrono::milliseconds(100));
  ::kill(static_cast<pid_t>(*pid), SIGKILL);
  ::kill(static_cast<pid_t>(*pid), SIGCONT);
  for (int i = 0; i < 200 && ServerPid(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));

  // Initialize starts a new server on the same socket.
  ASSERT_EQ(Initialize(VARNHOLT_BIN_PROGRAM_FILE), 0);
  const auto next = ServerPid();
  ASSERT_TRUE(next);
  EXPECT_NE(*next, *pid);
  EXPECT_EQ(Read(CmdReadAttackRelease).size(), 2u);
  // Killed during use: the next call reaches the board again, as a
  // power-cycled board comes back (a new server with the same program), and
  // goes through itself; no signal is raised.
  ::kill(static_cast<pid_t>(*next), SIGKILL);
  for (int i = 0; i < 200 && ServerPid(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  Program({.attack = 3, .release = 7});
  EXPECT_EQ(Read(CmdReadAttackRelease), (std::vector<std::int32_t>{3, 7}));
  const auto restarted = ServerPid();
  ASSERT_TRUE(restarted);
  EXPECT_NE(*restarted, *next);

  // No board to reach (no server starts in a folder open to others): every
  // call gives the failure values.
  ::kill(static_cast<pid_t>(*restarted), SIGKILL);
  for (int i = 0; i < 200 && ServerPid(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const auto folder = Socket().parent_path();
  std::filesystem::permissions(folder, std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
  Program({});
  ExpectUnloaded();
  std::filesystem::permissions(folder, std::filesystem::perms::others_exec, std::filesystem::perm_options::remove);
}

// The board is killed between the parameter block and the command that
// programs it: the command reaches a new board, which gets the block first,
// and says that the board is a new one. The next calls are plain again; a
// new board that nothing programmed is said by the read that finds it.
TEST_F(LibraryTest, AKilledServersNewBoardGetsTheBlockPutBeforeAndIsSaidOnce) {
  if (Embedded()) GTEST_SKIP() << "no server in embedded mode";
  const auto killServer = [] {
    const std::uint32_t pid = ServerPid().value_or(0);
    if (pid == 0) return false;
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    for (int i = 0; i < 200 && ServerPid(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
  };
  ASSERT_EQ(Initialize(VARNHOLT_BIN_PROGRAM_FILE), VH_DONE);
  const auto words = Words({.highDb = 6.0, .attack = 4, .release = 9});
  const std::vector<std::int32_t> block(words.begin(), words.end());
  ASSERT_EQ(f_.putIntArray(block.data(), ParamBlockWords), VH_DONE);
  ASSERT_TRUE(killServer());
  EXPECT_EQ(f_.dspFuncTx(CmdProgram, ProgramPayloadBytes), VH_DONE_ON_NEW_BOARD);
  EXPECT_EQ(Read(CmdReadAttackRelease), (std::vector<std::int32_t>{4, 9}));
  EXPECT_FLOAT_EQ(Value(Read(CmdReadGains)[0]), Factor(6.0));
  EXPECT_EQ(f_.dspFuncTx(CmdReadAttackRelease, 0), VH_DONE) << "said once";

  ASSERT_TRUE(killServer());
  EXPECT_EQ(f_.dspFuncTx(CmdReadAttackRelease, 0), VH_DONE_ON_NEW_BOARD);
  std::vector<std::int32_t> reply(2, 5);
  f_.dspFuncRx(CmdReadAttackRelease);
  EXPECT_EQ(f_.getIntArray(reply.data(), 2), VH_DONE);
  EXPECT_EQ(reply, (std::vector<std::int32_t>{0, 0})) << "not programmed";
  // A block sent is not put again on the board after next.
  ASSERT_TRUE(killServer());
  EXPECT_EQ(f_.dspFuncTx(CmdProgram, ProgramPayloadBytes), VH_DONE_ON_NEW_BOARD);
  EXPECT_EQ(Read(CmdReadAttackRelease), (std::vector<std::int32_t>{0, 0}));
}

// Something other than a board server at the socket path: every call says
// that no board answered, unlike a board without a program file.
TEST_F(LibraryTest, NoBoardAtTheSocketIsToldFromAnUnloadedBoard) {
  if (Embedded()) GTEST_SKIP() << "no server in embedded mode";
  TempFolder folder;
  Initialize((folder.path() / "missing.OUT").string());
  EXPECT_EQ(f_.dspFuncTx(CmdMute, 0), VH_FAILED);
  f_.close();
  std::string error;
  if (auto board = client::BoardConnection::Connect(Socket(), error)) board->Stop();
  const auto regular = folder.Write("board.sock", "not a socket");
  ::setenv("VARNHOLT_BOARD_SOCKET", regular.c_str(), 1);
  EXPECT_EQ(Initialize(VARNHOLT_BIN_PROGRAM_FILE), VH_NO_BOARD);
  const std::vector<std::int32_t> block(ParamBlockWords, 0);
  EXPECT_EQ(f_.putIntArray(block.data(), ParamBlockWords), VH_NO_BOARD);
  EXPECT_EQ(f_.dspFuncTx(CmdProgram, ProgramPayloadBytes), VH_NO_BOARD);
  EXPECT_EQ(f_.dspFuncRx(CmdReadGains), 0);
  std::int32_t word = 5;
  EXPECT_EQ(f_.getIntArray(&word, 1), VH_NO_BOARD);
  EXPECT_EQ(word, 0);
  ::setenv("VARNHOLT_BOARD_SOCKET", Socket().c_str(), 1);
}

TEST_F(LibraryTest, ABoardHeldForATestRunRefusesCommandsSayingWhose) {
  if (Embedded()) GTEST_SKIP() << "no server in embedded mode";
  ASSERT_GE(Initialize(VARNHOLT_BIN_PROGRAM_FILE), 0);
  std::string error;
  auto holder = client::BoardConnection::Connect(Socket(), error);
  ASSERT_TRUE(holder) << error;
  ASSERT_EQ(holder->HoldSound({"program", "none", false}, "varnholt testbox (pid 1)"), "");
  const std::string said = StandardErrorOf([] { EXPECT_EQ(f_.dspFuncTx(CmdUnityGain, 0), VH_FAILED); });
  EXPECT_EQ(said, "varnholtdll: the board refused command 102: the board is held by varnholt testbox (pid 1) until "
                  "its run ends (see `varnholt board status`); try again then\n");
  EXPECT_EQ(StandardErrorOf([] { Read(CmdReadKnees); }), "") << "reads pass";
  ASSERT_EQ(holder->ReleaseSound(), "");
  EXPECT_EQ(f_.dspFuncTx(CmdUnityGain, 0), 0);
}

// A server that holds as many clients as it takes, or one that is stopped:
// VH_Initialize says which on standard error, and starts no second server.
TEST_F(LibraryTest, ABusyOrStoppedServerIsSaidAndNoSecondOneStarts) {
  if (Embedded()) GTEST_SKIP() << "no server in embedded mode";
  std::string error;
  if (auto board = client::BoardConnection::Connect(Socket(), error)) board->Stop();
  for (int i = 0; i < 200 && ServerPid(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  testing::ServerProcess server(Socket());
  std::vector<client::BoardConnection> holders;
  for (int i = 0; i < 64; ++i) {
    auto holder = server.Connect();
    ASSERT_TRUE(holder) << i;
    holders.push_back(std::move(*holder));
  }
  const std::string busy = StandardErrorOf([] { EXPECT_EQ(Initialize(VARNHOLT_BIN_PROGRAM_FILE), VH_NO_BOARD); });
  EXPECT_EQ(busy, "varnholtdll: the board server at " + Socket().string() +
                      " is busy: it serves 64 clients, the most it takes\n");
  holders.clear();

  ::kill(server.Pid(), SIGSTOP);
  const std::string stopped = StandardErrorOf([] { EXPECT_EQ(Initialize(VARNHOLT_BIN_PROGRAM_FILE), VH_NO_BOARD); });
  ::kill(server.Pid(), SIGCONT);
  EXPECT_EQ(stopped, "varnholtdll: the board server at " + Socket().string() + " did not answer within 1 s\n");
  auto board = server.Connect();
  ASSERT_TRUE(board);
  EXPECT_EQ(board->GetStatus()->pid, static_cast<std::uint32_t>(server.Pid())) << "the one server";
}

// A program whose atexit handler and a second thread call the library while
// the process exits: it must end normally, every time.
// The board's FFT and sound-file libraries come with the embedded board's
// module, which is loaded only in embedded mode: a program on the shared
// board starts without them.
TEST_F(LibraryTest, TheEmbeddedBoardModuleLoadsOnlyInEmbeddedMode) {
  ASSERT_EQ(Initialize(VARNHOLT_BIN_PROGRAM_FILE), 0);
  const auto loaded = [](const std::string& name) {
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
  };
  const auto module = std::filesystem::path(VARNHOLT_BOARD_LIBRARY).parent_path() / embedded::ModuleFileName;
  EXPECT_EQ(loaded(module), Embedded());
  EXPECT_EQ(loaded("libsndfile.so.1"), Embedded());
  EXPECT_EQ(loaded("libfftw3f.so.3"), Embedded());
}

// A copy of the library without the module beside it: in embedded mode every
// call fails as on an unloaded board, and the first one says why.
TEST_F(LibraryTest, EmbeddedModeWithoutTheModuleFailsEveryCall) {
  if (!Embedded()) GTEST_SKIP() << "the shared board needs no module";
  TempFolder folder;
  const auto copy = folder.path() / "libvarnholtdll.so";
  std::filesystem::copy_file(VARNHOLT_BOARD_LIBRARY, copy);
  const auto log = folder.path() / "stderr.txt";
  const int savedError = ::dup(STDERR_FILENO);
  const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::dup2(logFd, STDERR_FILENO);
  void* handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  const LibraryFunctions f = test_support::LoadedLibrary(handle);
  const std::string program = VARNHOLT_BIN_PROGRAM_FILE;
  const std::string path = std::string(1, static_cast<char>(program.size())) + program;
  EXPECT_EQ(f.initialize(reinterpret_cast<const unsigned char*>(path.c_str())), -1);
  EXPECT_EQ(f.dspFuncRx(CmdReadAttackRelease), 0);
  std::int32_t words[2] = {5, 5};
  EXPECT_EQ(f.getIntArray(words, 2), -1);
  EXPECT_EQ(words[0], 0);
  ::dup2(savedError, STDERR_FILENO);
  ::close(savedError);
  ::close(logFd);
  std::ifstream said(log);
  const std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("cannot load the embedded board " + (folder.path() / embedded::ModuleFileName).string()),
            std::string::npos) << text;
  EXPECT_EQ(text.find("cannot load the embedded board", text.find('\n') + 1), std::string::npos) << "said once: " << text;
}

TEST_F(LibraryTest, CallsDuringProcessExitFailQuietly) {
  for (int run = 0; run < 20; ++run) {
    pid_t child = -1;
    char* argv[] = {const_cast<char*>(VARNHOLT_LATE_CALLER), const_cast<char*>(VARNHOLT_BOARD_LIBRARY),
                    const_cast<char*>(VARNHOLT_BIN_PROGRAM_FILE), nullptr};
    ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "run " << run << " ended by signal " << WTERMSIG(status);
    ASSERT_EQ(WEXITSTATUS(status), 0) << "run " << run;
  }
}

}  // namespace
}  // namespace varnholt::board
