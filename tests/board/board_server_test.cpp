// SPDX-License-Identifier: GPL-3.0-or-later
// The board server as a process, through its socket: the calls, what it
// does with bad peers and frames, its lifetime, and the live snapshots.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "board/client/board_connection.h"
#include "board/engine/level_scale.h"
#include "board/wire/messages.h"
#include "board/wire/ready_signal.h"
#include "tests/board/board_test_support.h"
#include "tests/board/raw_peer.h"
#include "tests/board/server_process.h"

namespace varnholt::board {
namespace {

using client::BoardConnection;
using testing::RawPeer;
using testing::ServerProcess;
using testing::TempFolder;
using testing::Value;

constexpr char ToneProgram[] = "sample_rate = 24000\nblock_size = 128\nleft = tone 1875 70\nright = silence\n";

std::vector<std::uint8_t> Bytes(const wire::Request& request) { return wire::Encode(request); }

std::vector<std::uint8_t> Joined(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class BoardServerTest : public ::testing::Test {
 protected:
  std::filesystem::path Socket() const { return folder_.path() / "run" / "board.sock"; }
  std::string ProgramFile(const std::string& text = ToneProgram) const { return folder_.Write("p.OUT", text).string(); }

  TempFolder folder_;
};

std::vector<std::uint32_t> Read(BoardConnection& board, std::int32_t code) {
  board.Transmit(code, 0);
  std::vector<std::int32_t> words(static_cast<std::size_t>(board.ReplySize(code).value_or(0)) / 4);
  board.Get(words.data(), static_cast<std::int32_t>(words.size()));
  return {words.begin(), words.end()};
}

void Program(BoardConnection& board, const testing::Setting& setting) {
  const auto words = testing::Words(setting);
  std::vector<std::int32_t> block(words.begin(), words.end());
  board.Put(block.data(), ParamBlockWords);
  board.Transmit(CmdProgram, ProgramPayloadBytes);
}

TEST_F(BoardServerTest, CallsReachOneBoardAndEachClientKeepsItsOwnReplies) {
  ServerProcess server(Socket());
  auto a = server.Connect(), b = server.Connect();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Transmit(CmdReadAttackRelease, 0), -1) << "unloaded";
  EXPECT_EQ(a->Initialize(ProgramFile()), 0);
  EXPECT_EQ(b->Initialize("relative/p.OUT"), -1) << "only absolute paths";
  EXPECT_EQ(a->Initialize(ProgramFile()), 0);
  Program(*a, {.highDb = 20.0, .lowDb = -6.0, .attack = 3, .release = 7});
  EXPECT_EQ(Read(*b, CmdReadAttackRelease), (std::vector<std::uint32_t>{3, 7})) << "one board for both";

  // Replies pending on one connection are not the other's.
  a->Transmit(CmdReadKnees, 0);
  b->Transmit(CmdReadAttackRelease, 0);
  std::int32_t words[40];
  ASSERT_EQ(a->Get(words, 40), 0);
  EXPECT_FLOAT_EQ(Value(static_cast<std::uint32_t>(words[0])), testing::Factor(200.0 + LevelOffsetDb));
  EXPECT_EQ(words[32], 0) << "zeros past the reply";
  ASSERT_EQ(b->Get(words, 2), 0);
  EXPECT_EQ(words[1], 7);
  EXPECT_EQ(b->Get(words, 2), 0);
  EXPECT_EQ(words[0], 0) << "delivered once";

  const auto status = b->GetStatus();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->pid, static_cast<std::uint32_t>(server.Pid()));
  EXPECT_TRUE(status->loaded && status->programmed);
  EXPECT_FALSE(status->muted || status->unity);
  EXPECT_EQ(status->clients, 2u);
  EXPECT_EQ(status->program, ProgramFile());
  EXPECT_EQ(status->socket, Socket().string());
  a->Transmit(CmdMute, 0);
  EXPECT_TRUE(b->GetStatus()->muted);
  EXPECT_EQ(a->Close(), 0);
  EXPECT_FALSE(b->GetStatus()->loaded);
}

TEST_F(BoardServerTest, BadFramesCloseOnlyTheirConnectionWithOneLogLine) {
  ServerProcess server(Socket());
  auto good = server.Connect();
  ASSERT_TRUE(good);
  ASSERT_EQ(good->Initialize(ProgramFile()), 0);
  const auto hello = Bytes(wire::Hello{});
  auto unknownType = Bytes(wire::Close{});
  unknownType[5] = 99;
  auto truncated = Bytes(wire::Transmit{CmdReadAttackRelease, 0});
  truncated[3] = 4;  // the body says 4 bytes, the fields need 8
  auto longer = Bytes(wire::ReplySize{CmdReadAttackRelease});
  longer[3] = 8;
  longer.insert(longer.end(), 4, 0);
  auto tooManyWords = Bytes(wire::Put{ParamBlockWords, std::vector<std::uint32_t>(ParamBlockWords, 1)});
  tooManyWords[11] = ParamBlockWords + 1;  // word count field, past a parameter block
  const std::vector<std::uint8_t> oversized{0x7f, 0xff, 0xff, 0xff, 0, 6, 0, 0};
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"garbage instead of hello", {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.', '1', '\r', '\n'}},
      {"call before hello", Bytes(wire::Transmit{CmdMute, 0})},
      {"wrong version", Bytes(wire::Hello{wire::Magic, wire::Version + 1})},
      {"unknown type", Joined(hello, unknownType)},
      {"body shorter than its fields", Joined(hello, truncated)},
      {"body longer than its fields", Joined(hello, longer)},
      {"word count past the block", Joined(hello, tooManyWords)},
      {"rate out of range", Joined(hello, std::vector<std::uint8_t>{0, 0, 0, 4, 0, 9, 0, 0, 0, 0, 0, 51})},
      {"oversized length", Joined(hello, oversized)},
      {"second hello", Joined(hello, hello)},
  };
  for (const auto& c : cases) {
    RawPeer raw(Socket());
    ASSERT_TRUE(raw.Connected()) << c.name;
    raw.Send(c.bytes);
    EXPECT_TRUE(raw.ClosedByServer()) << c.name;
    EXPECT_EQ(Read(*good, CmdReadAttackRelease).size(), 2u) << "the server still serves others after: " << c.name;
  }
  {
    // A peer that never says Hello is closed after a while.
    RawPeer silent(Socket());
    ASSERT_TRUE(silent.Connected());
    EXPECT_TRUE(silent.ClosedByServer(std::chrono::seconds(5)));
  }
  {
    // A frame cut short by the peer going away is no harm either.
    RawPeer raw(Socket());
    auto mute = Bytes(wire::Transmit{CmdMute, 0});
    mute.resize(10);
    raw.Send(Joined(hello, mute));
  }
  EXPECT_EQ(Read(*good, CmdReadAttackRelease).size(), 2u);
  EXPECT_FALSE(good->GetStatus()->muted) << "the cut Transmit did nothing";
  std::ifstream log(server.LogFile());
  int lines = 0;
  for (std::string line; std::getline(log, line);) lines += line.find("connection closed") != std::string::npos;
  EXPECT_EQ(lines, static_cast<int>(std::size(cases)) + 1) << "one per bad frame, and the silent peer";
}

TEST_F(BoardServerTest, TwoClientsProgrammingAtOnceEachLandWhole) {
  ServerProcess server(Socket());
  auto reader = server.Connect();
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->Initialize(ProgramFile()), 0);
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  auto programmer = [&](double db) {
    auto board = server.Connect();
    if (!board) return ++failures, void();
    while (!done) Program(*board, {.highDb = db, .lowDb = db, .kneeDbSpl = 100.0 + db, .attack = int(db), .release = int(db)});
  };
  std::thread first(programmer, 6.0), second(programmer, 12.0);
  int seen6 = 0, seen12 = 0;
  for (int i = 0; i < 300; ++i) {
    const auto curves = Read(*reader, CmdReadGains);
    ASSERT_EQ(curves.size(), 64u);
    const float value = Value(curves[0]);
    for (auto word : curves) ASSERT_EQ(Value(word), value) << "a mixed block at read " << i;
    seen6 += value == testing::Factor(6.0);
    seen12 += value == testing::Factor(12.0);
  }
  done = true;
  first.join();
  second.join();
  EXPECT_EQ(failures, 0);
  EXPECT_GT(seen6 + seen12, 0);
}

TEST_F(BoardServerTest, ThousandConnectionsLeaveNoDescriptorOrMemoryBehind) {
  ServerProcess server(Socket());
  const auto proc = std::filesystem::path("/proc") / std::to_string(server.Pid());
  const auto descriptors = [&] {
    return std::distance(std::filesystem::directory_iterator(proc / "fd"), std::filesystem::directory_iterator());
  };
  const auto residentKiB = [&] {
    std::ifstream status(proc / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0L;
  };
  const auto cycle = [&](int count) {
    for (int i = 0; i < count; ++i) {
      auto board = server.Connect();
      ASSERT_TRUE(board) << i;
      board->Transmit(CmdReadAttackRelease, 0);
      if (i % 2 == 0) {
        ASSERT_TRUE(board->GetStatus()) << i;  // the others go away with a reply unread
      }
    }
  };
  cycle(100);  // warm up the allocator
  auto probe = server.Connect();
  for (int i = 0; i < 200 && probe->GetStatus().value_or(wire::Status{}).clients != 1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(probe->GetStatus().value_or(wire::Status{}).clients, 1u);
  const auto fdsBefore = descriptors();
  const auto memoryBefore = residentKiB();
  cycle(1000);
  // Until the server has seen the last one go; one more round trip then
  // finishes the pass of its loop that closed it.
  for (int i = 0; i < 200 && probe->GetStatus().value_or(wire::Status{}).clients != 1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(probe->GetStatus().value_or(wire::Status{}).clients, 1u);
  EXPECT_EQ(descriptors(), fdsBefore);
#ifndef __SANITIZE_ADDRESS__  // AddressSanitizer holds freed memory back on purpose
  EXPECT_LT(residentKiB() - memoryBefore, 512) << "KiB grown";
#else
  static_cast<void>(memoryBefore);
#endif
}

TEST_F(BoardServerTest, OneServerPerSocketAndAStaleSocketIsReplaced) {
  {
    ServerProcess first(Socket());
    ServerProcess second(Socket(), {}, false);
    ASSERT_TRUE(second.WaitForExit(std::chrono::seconds(5)));
    EXPECT_EQ(second.Status(), 0) << "finds the running one";
    auto board = first.Connect();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->GetStatus()->pid, static_cast<std::uint32_t>(first.Pid()));
    ::kill(first.Pid(), SIGKILL);
    ASSERT_TRUE(first.WaitForExit(std::chrono::seconds(5)));
  }
  ASSERT_TRUE(std::filesystem::exists(Socket())) << "the killed server's socket stays behind";
  ServerProcess next(Socket());
  auto board = next.Connect();
  ASSERT_TRUE(board);
  EXPECT_EQ(board->GetStatus()->pid, static_cast<std::uint32_t>(next.Pid()));
  EXPECT_TRUE(board->Stop());
  ASSERT_TRUE(next.WaitForExit(std::chrono::seconds(5)));
  EXPECT_EQ(next.Status(), 0);
  EXPECT_FALSE(std::filesystem::exists(Socket())) << "a clean end removes the socket";
}

// Everything written on `fd` until its writers closed it; nothing when that
// took longer than the deadline.
std::optional<std::string> ReadToEnd(int fd, std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  std::string text;
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char chunk[16];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0) return text;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  return std::nullopt;
}

// The starter of a server waits on its ready pipe instead of trying the
// socket again and again: the byte comes once one attempt connects, and a
// server that finds another one running closes the pipe unwritten.
TEST_F(BoardServerTest, ReadyPipeSaysWhenTheSocketListens) {
  const auto startWithPipe = [&](std::optional<ServerProcess>& server) {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    server.emplace(Socket(), std::vector<std::string>{"--program", ProgramFile()}, false, fds[1]);
    ::close(fds[1]);
    const auto said = ReadToEnd(fds[0], std::chrono::seconds(5));
    ::close(fds[0]);
    return said;
  };
  std::optional<ServerProcess> first, second;
  EXPECT_EQ(startWithPipe(first), std::string(1, wire::ReadyByte));
  std::string error;
  auto board = BoardConnection::Connect(Socket(), error);
  ASSERT_TRUE(board) << error;
  EXPECT_EQ(board->GetStatus()->pid, static_cast<std::uint32_t>(first->Pid()));

  EXPECT_EQ(startWithPipe(second), std::string());
  ASSERT_TRUE(second->WaitForExit(std::chrono::seconds(5)));
  EXPECT_EQ(second->Status(), 0);
}

TEST_F(BoardServerTest, EndsOnSignalsAndWhenIdle) {
  for (int signal : {SIGTERM, SIGINT}) {
    ServerProcess server(Socket());
    ::kill(server.Pid(), signal);
    ASSERT_TRUE(server.WaitForExit(std::chrono::seconds(5))) << signal;
    EXPECT_TRUE(WIFEXITED(server.Status()) && WEXITSTATUS(server.Status()) == 0) << signal;
    EXPECT_FALSE(std::filesystem::exists(Socket()));
  }
  ServerProcess idle(Socket(), {"--idle-exit", "1"});
  {
    auto board = idle.Connect();
    ASSERT_TRUE(board);
    EXPECT_FALSE(idle.WaitForExit(std::chrono::milliseconds(1500))) << "a client is connected";
  }
  EXPECT_TRUE(idle.WaitForExit(std::chrono::seconds(5)));
}

TEST_F(BoardServerTest, RefusesAFolderOthersCanEnter) {
  std::filesystem::create_directories(Socket().parent_path());
  ::chmod(Socket().parent_path().c_str(), 0755);
  ServerProcess server(Socket(), {}, false);
  ASSERT_TRUE(server.WaitForExit(std::chrono::seconds(5)));
  EXPECT_EQ(WEXITSTATUS(server.Status()), 1);
  EXPECT_NE(test_support::FileBytes(server.LogFile()).find("open to other users"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Socket()));
}

TEST_F(BoardServerTest, RefusesAPeerOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is missing";
  ServerProcess server(Socket());
  // Let the other user reach the socket, as a careless folder would.
  ::chmod(folder_.path().c_str(), 0755);
  ::chmod(Socket().parent_path().c_str(), 0755);
  ::chmod(Socket().c_str(), 0777);
  const std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups " + std::string(VARNHOLT_RAW_CLIENT) +
                              " " + Socket().string();
  EXPECT_EQ(std::system(command.c_str()), 0) << "the server did not close the connection";
  auto board = server.Connect();
  ASSERT_TRUE(board);
  EXPECT_TRUE(board->GetStatus());
  EXPECT_NE(test_support::FileBytes(server.LogFile()).find("refused a client of user id 65534"), std::string::npos);
}

TEST_F(BoardServerTest, SnapshotsShowTheBandsLevelsAndGains) {
  ServerProcess server(Socket(), {"--program", ProgramFile()});
  auto control = server.Connect();
  ASSERT_TRUE(control);
  Program(*control, {.highDb = -10.0, .lowDb = -10.0});
  auto watcher = server.Connect();
  ASSERT_TRUE(watcher && watcher->Subscribe(50));
  std::optional<wire::Snapshot> last;
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) {
    auto snapshot = watcher->NextSnapshot();
    ASSERT_TRUE(snapshot) << i;
    if (last) {
      EXPECT_GE(snapshot->block, last->block);
    }
    last = snapshot;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_GT(seconds, 0.1) << "paced at 50 a second";
  EXPECT_GT(last->block, 0);
  EXPECT_TRUE(last->loaded && last->programmed);
  // 1875 Hz is bin 10, in band 3 (bins 9..12): the tone's own level there.
  EXPECT_NEAR(last->ears[0].inputDb[2], 70.0, 0.5);
  EXPECT_NEAR(last->ears[0].gainDb[2], -10.0, 0.01);
  EXPECT_NEAR(last->ears[0].outputDb[2], 60.0, 0.5);
  EXPECT_LT(last->ears[0].inputDb[12], 20.0);
  EXPECT_EQ(last->ears[1].inputDb[2], wire::SnapshotFloorDb) << "silence";
  // Calls still work on a subscribed connection.
  EXPECT_EQ(Read(*watcher, CmdReadAttackRelease).size(), 2u);
  EXPECT_TRUE(watcher->NextSnapshot());
  // Unloaded, the board runs no blocks to take them after: they still come.
  ASSERT_EQ(control->Close(), 0);
  std::optional<wire::Snapshot> unloaded;
  for (int i = 0; i < 5 && (!unloaded || unloaded->loaded); ++i) unloaded = watcher->NextSnapshot();
  ASSERT_TRUE(unloaded);
  EXPECT_FALSE(unloaded->loaded);
  EXPECT_EQ(unloaded->ears[0].inputDb[2], wire::SnapshotFloorDb);
}

}  // namespace
}  // namespace varnholt::board
