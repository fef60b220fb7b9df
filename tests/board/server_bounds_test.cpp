// SPDX-License-Identifier: GPL-3.0-or-later
// The board server under unlucky and hostile use, as a process: its log and
// its buffers stay bounded, paths and files it must not take are refused at
// the request, its status always fits a frame, and a program file it cannot
// use says why.
#include <signal.h>
#include <sndfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "board/client/board_connection.h"
#include "board/server/server_log.h"
#include "board/wire/messages.h"
#include "tests/board/board_test_support.h"
#include "tests/board/raw_peer.h"
#include "tests/board/server_process.h"

namespace varnholt::board {
namespace {

using testing::RawPeer;
using testing::ServerProcess;
using testing::TempFolder;

constexpr char ToneProgram[] = "sample_rate = 24000\nblock_size = 128\nleft = tone 1875 70\nright = silence\n";

// Reads the file as raw bytes. A file that cannot be opened gives an empty string, so a check that
// some text is absent proves little unless another check finds text in the same log.
std::string Text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Ends the server with SIGTERM, as a service manager would.
void Terminate(ServerProcess& server) {
  ::kill(server.Pid(), SIGTERM);
  // The log is complete only once the process has ended, so tests call this before reading the
  // last lines. A failed ASSERT here leaves just this helper; the calling test goes on.
  ASSERT_TRUE(server.WaitForExit(std::chrono::seconds(5)));
}

// Gives each test its own temporary folder, with socket and log together in its "run" subfolder.
// Servers are locals of the test body, so they are destroyed before folder_ is.
class ServerBounds : public ::testing::Test {
 protected:
  std::filesystem::path Socket() const { return folder_.path() / "run" / "board.sock"; }
  std::filesystem::path Log() const { return folder_.path() / "run" / "board.log"; }
  std::vector<std::string> WithLog() const { return {"--log", Log().string()}; }
  std::string ProgramFile(const std::string& text = ToneProgram) const { return folder_.Write("p.OUT", text).string(); }

  TempFolder folder_;
};

TEST_F(ServerBounds, AFloodOfBadPeersGivesAFewLinesAndACount) {
  ServerProcess server(Socket(), WithLog());
  constexpr int Peers = 2000;
  const std::vector<std::uint8_t> garbage{'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.', '1'};
  for (int i = 0; i < Peers; ++i) {
    RawPeer peer(Socket());
    ASSERT_TRUE(peer.Connected()) << i;
    peer.Send(garbage);
    // Waiting for the close handles the peers one after another, so their identical log lines form
    // one unbroken run.
    ASSERT_FALSE(peer.Next()) << "closed";
  }
  Terminate(server);
  const std::string log = Text(Log());
  const int shown = Count(log, "bad frame header (14 bytes waiting); connection closed");
  EXPECT_EQ(shown, server::RunLines);
  // The lines shown and the count must add up to all peers: if 3 lines were shown, the summary
  // would have to say 1997.
  EXPECT_NE(log.find("last message repeated " + std::to_string(Peers - shown) + " times\n"), std::string::npos) << log;
  EXPECT_LT(log.size(), 4096u) << "bytes for " << Peers << " bad peers";
  EXPECT_NE(log.find("signal 15; exiting"), std::string::npos) << "other lines still come";
}

TEST_F(ServerBounds, ALogAtItsCapMovesAsideOnceWhileTheServerRuns) {
  // The folder must exist before the server starts, because the nearly full log and its older copy
  // are planted in it. Its mode ends up as owner-only.
  std::filesystem::create_directory(Socket().parent_path(), folder_.path());
  std::filesystem::permissions(Socket().parent_path(), std::filesystem::perms::owner_all);
  // Only 40 bytes are left below the cap. The server's first line, "varnholt-board: serving on"
  // and the socket path, is longer than that, so the move aside happens at startup and this line
  // opens the new log.
  const std::string full(static_cast<std::size_t>(server::MaxLogBytes) - 40, 'x');
  std::ofstream(Log()) << full;
  std::ofstream(Log().string() + ".1") << "an older log\n";
  ServerProcess server(Socket(), WithLog());
  {
    RawPeer peer(Socket());
    peer.Send(std::vector<std::uint8_t>(8, 0xff));
    EXPECT_FALSE(peer.Next());
  }
  auto board = server.Connect();
  ASSERT_TRUE(board && board->GetStatus()) << "one round trip: the bad peer's line is written";
  // An exact match also shows that the log moved only once: a second move would have replaced this
  // copy with the newer, short log.
  EXPECT_EQ(Text(Log().string() + ".1"), full) << "the full log moved aside, replacing the older one";
  const std::string log = Text(Log());
  EXPECT_EQ(log.rfind("varnholt-board: serving on", 0), 0u) << log;
  EXPECT_NE(log.find("bad frame header"), std::string::npos) << log;
  EXPECT_LT(std::filesystem::file_size(Log()), 1024u);
}

// A mono WAV at 384 kHz that takes the server a while to convert to 24 kHz.
std::filesystem::path SlowInput(const TempFolder& folder) {
  const auto path = folder.path() / "slow.wav";
  SF_INFO info{};
  info.samplerate = 384000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<short> second(384000);
  // The values run from -1000 to 999. The subtraction is unsigned and wraps for the lower half,
  // and the cast to short brings it back: at n = 0 the sample is -1000.
  for (std::size_t n = 0; n < second.size(); ++n) second[n] = static_cast<short>((n * 37) % 2000 - 1000);
  for (int s = 0; s < 12; ++s) sf_write_short(file, second.data(), static_cast<sf_count_t>(second.size()));
  sf_close(file);
  return path;
}

TEST_F(ServerBounds, AClientSendingAheadOfItsSoundChangeIsClosedAlone) {
  const auto input = SlowInput(folder_);
  ServerProcess server(Socket(), WithLog());
  auto other = server.Connect();
  ASSERT_TRUE(other);
  RawPeer flooder(Socket());
  ASSERT_TRUE(flooder.Send(wire::Hello{}) && flooder.Next());
  // The reply is deliberately not awaited. While the server converts the slow input, everything
  // sent after this request piles up ahead of its replies.
  ASSERT_TRUE(flooder.Send(wire::Sound{input.string(), "none", false}));
  std::vector<std::uint8_t> statusRequests;
  for (int i = 0; i < 8192; ++i) {
    const auto frame = wire::Encode(wire::Request{wire::StatusRequest{}});
    statusRequests.insert(statusRequests.end(), frame.begin(), frame.end());
  }
  // Counts only batches sent in full; the batch during which the connection closes is left out.
  // The 4 MiB bound is wider than the server's 1 MiB limit, as bytes in the socket buffers count
  // as sent too.
  std::size_t sent = 0;
  while (sent < (16u << 20) && flooder.Send(statusRequests)) sent += statusRequests.size();
  EXPECT_LT(sent, 4u << 20) << "bytes the server took before closing the connection";
  EXPECT_TRUE(other->GetStatus()) << "the other client is still served";
  Terminate(server);
  EXPECT_NE(Text(Log()).find("more than 1 MiB sent ahead of its replies; connection closed"), std::string::npos)
      << Text(Log());
}

TEST_F(ServerBounds, FrameBodiesOfAtMost16KiBPass) {
  // A reason as long as a frame can carry: 16384 bytes of body pass, one more
  // is refused at the header.
  for (const std::size_t body : {wire::MaxBodyBytes, wire::MaxBodyBytes + 1}) {
    // Encoding adds 4 bytes to the text, so a body of 16384 bytes needs a reason of 16380
    // characters. The size check below confirms this before the limit is tested.
    const wire::SoundResult result{std::string(body - 4, 'r')};
    auto bytes = wire::Encode(wire::Reply{result});
    ASSERT_EQ(bytes.size(), wire::HeaderBytes + body);
    // TakeFrame gives no frame both for incomplete and for refused input; only this flag tells
    // them apart.
    bool bad = false;
    const auto frame = wire::TakeFrame(bytes, bad);
    EXPECT_EQ(frame.has_value(), body == wire::MaxBodyBytes) << body;
    EXPECT_EQ(bad, body > wire::MaxBodyBytes) << body;
    if (frame) {
      EXPECT_TRUE(wire::DecodeReply(*frame)) << body;
    }
  }
}

// A real folder whose path is about `bytes` long, made of long names.
std::filesystem::path DeepFolder(const std::filesystem::path& base, std::size_t bytes) {
  auto folder = base;
  // Each step adds 201 bytes, a slash and 200 letters, and stops before the path reaches `bytes`.
  // From a base of 30 bytes and a limit of 3900, 19 steps give 3849. This leaves room for file
  // names below Linux's path limit of 4096 bytes.
  while (folder.native().size() + 201 < bytes) {
    folder /= std::string(200, 'd');
    std::filesystem::create_directory(folder);
  }
  return folder;
}

TEST_F(ServerBounds, TheStatusAlwaysFitsItsFrame) {
  ServerProcess server(Socket());
  auto board = server.Connect();
  ASSERT_TRUE(board);
  const auto deep = DeepFolder(folder_.path(), 3900);
  const auto program = deep / "p.OUT";
  std::ofstream(program) << ToneProgram;
  const auto input = deep / "in.wav";
  testing::WriteStereoWav(folder_.path() / "in.wav", 24000, 8, 8);  // libsndfile names no such path
  std::filesystem::rename(folder_.path() / "in.wav", input);
  ASSERT_EQ(board->Initialize(program.string()), 0);
  const auto refused = board->Sound({input.string(), (deep / "out.wav").string(), false});
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->find("too long together"), std::string::npos) << *refused;
  // The same long input is accepted without an output file, so the refusal above was about the
  // paths' combined length, not about the input alone.
  EXPECT_EQ(board->Sound({input.string(), "none", false}), "");
  const auto status = board->GetStatus();
  ASSERT_TRUE(status) << "the status of a board with long paths still reaches its client";
  EXPECT_EQ(status->program, program.string());
  EXPECT_EQ(status->sound.input, input.string());
  EXPECT_TRUE(status->loaded);
}

TEST_F(ServerBounds, RelativePathsAndZeroBytesAreRefusedAtBothEnds) {
  ServerProcess server(Socket());
  const auto program = ProgramFile();
  RawPeer peer(Socket());
  ASSERT_TRUE(peer.Send(wire::Hello{}) && peer.Next());
  // The part before the zero byte names a valid program file. Code that treated the path as a C
  // string would load it and answer 0 instead of -1.
  const std::string withZero = program + std::string(1, '\0') + "more";
  EXPECT_EQ(peer.Call<wire::Result>(wire::Initialize{withZero})->value, -1) << "not the file before the zero";
  EXPECT_EQ(peer.Call<wire::Result>(wire::Initialize{"p.OUT"})->value, -1);
  EXPECT_EQ(peer.Call<wire::Result>(wire::Initialize{program})->value, 0);
  const struct {
    wire::Sound request;
    const char* reason;
  } cases[] = {
      {{"relative.wav", "none", false}, "the input is not an absolute path"},
      {{"program", "rel-out.wav", false}, "the output is not an absolute path"},
      {{"program", "/tmp/out" + std::string(1, '\0') + ".wav", false}, "the output is a path holding a zero byte"},
  };
  auto board = server.Connect();
  ASSERT_TRUE(board);
  // The raw peer shows the server's own refusal, as it skips the client's check; the client must
  // then give the same reason.
  for (const auto& c : cases) {
    EXPECT_EQ(peer.Call<wire::SoundResult>(c.request)->error, c.reason);
    EXPECT_EQ(board->Sound(c.request), c.reason) << "the client does not send it";
  }
  EXPECT_FALSE(std::filesystem::exists("/rel-out.wav"));
  EXPECT_EQ(board->GetStatus()->sound.output, "none");
  EXPECT_EQ(peer.Call<wire::Result>(wire::Initialize{"/missing\nvarnholt-board: forged"})->value, -1);
  const std::string log = Text(server.LogFile());
  EXPECT_EQ(log.find("\nvarnholt-board: forged"), std::string::npos) << "a path forges no log line:\n" << log;
  // The newline must appear in the log as a backslash and an n, which keeps the whole path on one
  // line.
  EXPECT_NE(log.find("/missing\\nvarnholt-board: forged"), std::string::npos) << log;
}

TEST_F(ServerBounds, TheServersOwnFilesAreNoOutputAndItsLockHolds) {
  ServerProcess server(Socket(), WithLog());
  auto board = server.Connect();
  ASSERT_TRUE(board);
  const auto lock = Socket().string() + ".lock";
  for (const std::string& own : {lock, Socket().string(), Log().string(), Log().string() + ".1"}) {
    const auto result = board->Sound({"program", own, false});
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, "the output " + own + " is one of the board server's own files");
  }
  // The lock file replaced behind the server's back by another file.
  const auto other = folder_.path() / "other";
  std::ofstream(other) << "";
  // The rename puts a different file at the lock's path. A lock held on the old file does not
  // cover the new one, so the second server has to notice the running one in another way.
  std::filesystem::rename(other, lock);
  ServerProcess second(Socket(), {}, false);
  ASSERT_TRUE(second.WaitForExit(std::chrono::seconds(5)));
  EXPECT_EQ(second.Status(), 0) << "finds the running one";
  EXPECT_EQ(board->GetStatus()->pid, static_cast<std::uint32_t>(server.Pid()));
  // The existing connection would survive even if the socket's path had been taken over, so only a
  // new connection shows who is listening there.
  auto fresh = server.Connect();
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->GetStatus()->pid, static_cast<std::uint32_t>(server.Pid())) << "the socket is still the first's";
}

TEST_F(ServerBounds, AProgramFileItCannotUseSaysWhyInTheStatusAndTheLog) {
  ServerProcess server(Socket(), WithLog());
  auto board = server.Connect();
  ASSERT_TRUE(board);
  const auto fifo = folder_.path() / "fifo.OUT";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto large = folder_.path() / "large.OUT";
  // Growing an empty file to 10 MiB needs no data written, and the size alone is enough for the
  // refusal.
  std::filesystem::resize_file(folder_.Write("large.OUT", ""), 10 << 20);
  testing::WriteStereoWav(folder_.path() / "48k.wav", 48000, 8, 8);
  // The problems name the line at fault, counted from 1, when the text is wrong. The WAV case uses
  // a bare name: its message about 48000 Hz shows that the file was found beside the program file.
  const struct {
    std::filesystem::path file;
    std::string problem;
  } cases[] = {
      {folder_.Write("high.OUT", "sample_rate = 24000\nblock_size = 128\nleft = tone 12000 70\nright = silence\n"),
       "line 3: the tone's frequency must be above 0 and below 12000 Hz, not '12000'"},
      {folder_.Write("key.OUT", "sample_rate = 24000\nblock_size = 128\nleft = silence\nright = silence\ngain = 3\n"),
       "line 5: unknown key 'gain'"},
      {folder_.Write("wav.OUT", "sample_rate = 24000\nblock_size = 128\nleft = wav 48k.wav\nright = silence\n"),
       "48k.wav: at 48000 Hz, not 24000 Hz"},
      {fifo, "Not a regular file"},
      {large, "larger than 64 KiB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(board->Initialize(c.file.string()), -1) << c.file;
    const auto status = board->GetStatus();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->programProblem, c.problem);
    EXPECT_FALSE(status->loaded);
  }
  // A program that loads must clear the last problem from the status, while the log keeps every
  // earlier one.
  ASSERT_EQ(board->Initialize(ProgramFile()), 0);
  EXPECT_EQ(board->GetStatus()->programProblem, "");
  const std::string log = Text(Log());
  for (const auto& c : cases) {
    EXPECT_NE(log.find("cannot use the DSP program file " + c.file.string() + ": " + c.problem), std::string::npos)
        << c.problem << "\n" << log;
  }
}

}  // namespace
}  // namespace varnholt::board
