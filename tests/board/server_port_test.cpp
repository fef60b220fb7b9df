// SPDX-License-Identifier: GPL-3.0-or-later
// DspLink over server ports: the window's exchanges on real board servers,
// one port per connection, several boards from one process at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "board/client/server_port.h"
#include "dsp/dsp_link.h"
#include "tests/board/board_test_support.h"
#include "tests/board/server_process.h"

namespace varnholt::board {
namespace {

using testing::ServerProcess;
using testing::TempFolder;

constexpr char SilentProgram[] = "sample_rate = 24000\nblock_size = 128\nleft = silence\nright = silence\n";

void NoWait(std::chrono::milliseconds) {}

std::vector<std::uint32_t> FirstWords(const Reply& reply, std::size_t count) {
  return {reply.words.begin(), reply.words.begin() + static_cast<std::ptrdiff_t>(count)};
}

TEST(ServerPort, RunsTheExchangesAndEachSaysHowItWent) {
  TempFolder folder;
  const auto program = folder.Write("p.OUT", SilentProgram).string();
  ServerProcess server(folder.path() / "run" / "board.sock", {"--program", program});
  auto board = server.Connect();
  ASSERT_TRUE(board);
  client::ServerPort port(*board);
  DspLink link(port, NoWait);
  EXPECT_EQ(link.Version(), "VARNHOLTDLL simulated board 1.0.0");

  EXPECT_EQ(link.Program(testing::Words({.attack = 4, .release = 9})), ExchangeOutcome::Done);
  const Reply reply = link.Read(CmdReadAttackRelease);
  EXPECT_EQ(reply.outcome, ExchangeOutcome::Done);
  EXPECT_EQ(reply.count, 2);
  EXPECT_EQ(FirstWords(reply, 3), (std::vector<std::uint32_t>{4, 9, 0}));

  // A relative path is taken from this process's folder.
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  const std::string relative = std::string(1, 5) + "p.OUT";
  EXPECT_EQ(port.Initialize(reinterpret_cast<const unsigned char*>(relative.c_str())), 0);
  std::filesystem::current_path(here);

  // No program loaded: the exchange itself says so, the connection stays.
  EXPECT_EQ(port.Close(), 0);
  const Reply unloaded = link.Read(CmdReadKnees);
  EXPECT_EQ(unloaded.outcome, ExchangeOutcome::NoProgram);
  EXPECT_EQ(unloaded.count, 0);
  EXPECT_EQ(link.Command(CmdMute), ExchangeOutcome::NoProgram);
  EXPECT_EQ(link.Program({}), ExchangeOutcome::NoProgram);
  EXPECT_FALSE(port.Lost());

  // The server gone: the link is lost, the calls give the failure values.
  board->Stop();
  ASSERT_TRUE(server.WaitForExit(std::chrono::seconds(5)));
  const Reply lost = link.Read(CmdReadAttackRelease);
  EXPECT_EQ(lost.outcome, ExchangeOutcome::LinkLost);
  EXPECT_EQ(FirstWords(lost, 2), (std::vector<std::uint32_t>{0, 0}));
  EXPECT_TRUE(port.Lost());
  EXPECT_EQ(port.Transmit(CmdMute, 0), -1);
  EXPECT_EQ(port.ReplyBytes(CmdReadAttackRelease), 0);
}

// Two boards (two servers on two sockets) and a second link on the first,
// driven at once from threads of one process: each exchange lands on its own
// board and each link reads back its own.
TEST(ServerPort, SeveralBoardsAtOnceFromOneProcess) {
  TempFolder folder;
  const auto program = folder.Write("p.OUT", SilentProgram).string();
  ServerProcess first(folder.path() / "one" / "board.sock", {"--program", program});
  ServerProcess second(folder.path() / "two" / "board.sock", {"--program", program});
  auto a = first.Connect(), b = second.Connect(), c = first.Connect();
  ASSERT_TRUE(a && b && c);
  client::ServerPort portA(*a), portB(*b), portC(*c);
  DspLink linkA(portA, NoWait), linkB(portB, NoWait), linkC(portC, NoWait);

  constexpr int Rounds = 50;
  std::vector<std::string> failures(2);
  const auto drive = [&](DspLink& link, std::int32_t release, std::string& failure) {
    for (int round = 1; round <= Rounds && failure.empty(); ++round) {
      if (link.Program(testing::Words({.attack = round, .release = release})) != ExchangeOutcome::Done) {
        failure = "programming failed in round " + std::to_string(round);
      }
      const Reply reply = link.Read(CmdReadAttackRelease);
      if (reply.outcome != ExchangeOutcome::Done || reply.words[0] != static_cast<std::uint32_t>(round) ||
          reply.words[1] != static_cast<std::uint32_t>(release)) {
        failure = "round " + std::to_string(round) + " read " + std::to_string(reply.words[0]) + "/" +
                  std::to_string(reply.words[1]);
      }
    }
  };
  std::thread one([&] { drive(linkA, 11, failures[0]); });
  std::thread two([&] { drive(linkB, 22, failures[1]); });
  // Meanwhile a third link reads the first board: its own replies, never the others'.
  for (int i = 0; i < Rounds; ++i) {
    const Reply knees = linkC.Read(CmdReadKnees);
    ASSERT_EQ(knees.outcome, ExchangeOutcome::Done);
    ASSERT_EQ(knees.count, ReplyWords(CmdReadKnees));
  }
  one.join();
  two.join();
  EXPECT_EQ(failures[0], "");
  EXPECT_EQ(failures[1], "");
  EXPECT_EQ(FirstWords(linkA.Read(CmdReadAttackRelease), 2), (std::vector<std::uint32_t>{Rounds, 11}));
  EXPECT_EQ(FirstWords(linkB.Read(CmdReadAttackRelease), 2), (std::vector<std::uint32_t>{Rounds, 22}));
  EXPECT_EQ(FirstWords(linkC.Read(CmdReadAttackRelease), 2), (std::vector<std::uint32_t>{Rounds, 11}));
}

}  // namespace
}  // namespace varnholt::board
