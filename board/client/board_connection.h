// SPDX-License-Identifier: GPL-3.0-or-later
// A client's connection to the board server (see board/wire/messages.h for
// what goes over it).
//
//   std::string error;
//   auto board = BoardConnection::Connect(wire::BoardSocketPath(), error);
//   if (!board) { /* error says why: no server, refused, ... */ }
//   board->Transmit(205, 0);                // the seven calls' exchanges
//   auto bytes = board->ReplySize(205);     // nullopt once the link failed
//   auto status = board->GetStatus();
//
// Every call waits at most CallDeadline for its reply. A server that is
// gone, stopped, slow or answers garbage makes the call return nothing at
// once or at its deadline; the connection is then closed for good and every
// later call returns nothing at once (ClosedByPeer() tells a server that
// went away from one that did not answer). Never raises SIGPIPE. One
// connection is for one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/wire/messages.h"

namespace varnholt::board::client {

inline constexpr std::chrono::milliseconds CallDeadline{1000};
// A sound change reads and converts a whole sound file or opens a JACK
// client: as long as it runs, the server says so every
// wire::SoundProgressPeriod; the client waits this long for each word.
inline constexpr std::chrono::milliseconds SoundWordDeadline = wire::SoundProgressPeriod + CallDeadline;

// "1 s", "2 s", "0.5 s": a deadline as the messages name it.
std::string DeadlineText(std::chrono::milliseconds deadline);

class BoardConnection {
 public:
  // Connects and exchanges Hello, all within `deadline`. Sets `error` (for
  // a person to read: no server, busy with as many clients as it takes, did
  // not answer in time, refused, something not a socket at the path) and
  // returns nothing on failure; `noServer` tells that nobody listens on the
  // socket (missing, or left by a dead server).
  static std::optional<BoardConnection> Connect(const std::filesystem::path& socket, std::string& error,
                                                bool* noServer = nullptr,
                                                std::chrono::milliseconds deadline = CallDeadline);

  BoardConnection(BoardConnection&& other) noexcept;
  BoardConnection& operator=(BoardConnection&& other) noexcept;
  ~BoardConnection();

  bool Connected() const { return fd_ >= 0; }
  // The server closed the connection (it went away), as opposed to a call
  // that ran out of time or got a reply it could not use.
  bool ClosedByPeer() const { return closedByPeer_; }

  // VH_Initialize with an absolute path: 0 loaded, -1 not (also for a path
  // the server would refuse, wire::PathProblem, which is not sent: the
  // board is unloaded instead, as the server would).
  std::optional<std::int32_t> Initialize(const std::string& absolutePath);
  std::optional<std::int32_t> Close();
  std::optional<std::int32_t> Transmit(std::int32_t code, std::int32_t payloadBytes);
  std::optional<std::int32_t> ReplySize(std::int32_t code);
  std::optional<std::int32_t> Put(const std::int32_t* words, std::int32_t count);
  // Writes exactly `count` words into `buffer` (the reply, then zeros) and
  // returns the call's result; a null buffer or count <= 0 writes nothing.
  std::optional<std::int32_t> Get(std::int32_t* buffer, std::int32_t count);
  std::optional<wire::Status> GetStatus();
  // Sets the board's output limits (wire::Limits); true when the server
  // took them. Limits out of range (OutputLimits::Valid) are not sent.
  bool SetLimits(const OutputLimits& limits);
  // The band limits of `limits` with the board's own ceilings, as
  // programming a fitting sets them; true when the server took them.
  bool SetBandLimits(const OutputLimits& limits);
  // Asks the server to end; true when it acknowledged.
  bool Stop();
  // Changes the board's sound (wire::Sound, absolute paths). Nothing when
  // the server stopped answering (SoundWordDeadline), else the server's
  // reason it could not (empty when it did). While the change runs,
  // `progress` hears how long it has taken so far. A request the server
  // would refuse (wire::SoundProblem) is not sent.
  std::optional<std::string> Sound(const wire::Sound& request,
                                   const std::function<void(std::chrono::milliseconds)>& progress = {});

  // The same, held for this connection (wire::HoldSound): `holder` names
  // this client to the others the board then refuses.
  std::optional<std::string> HoldSound(const wire::Sound& request, const std::string& holder);
  // Ends this connection's hold: the server puts the sound before it back
  // (which puts the held recording in place). Nothing when the server
  // stopped answering, else why not (empty when it did).
  std::optional<std::string> ReleaseSound();
  // Why the server refused the last Initialize, Close or Transmit (the
  // board is held by another client); empty when it did not. The call
  // then returned -1.
  const std::string& Refusal() const { return refusal_; }

  // Snapshots at `rate` per second (1..50) on this connection from now on;
  // NextSnapshot waits for the next one. A subscribed connection can still
  // make calls: snapshots that come between are kept for NextSnapshot.
  bool Subscribe(std::uint32_t rate);
  std::optional<wire::Snapshot> NextSnapshot(std::chrono::milliseconds deadline = CallDeadline);

 private:
  explicit BoardConnection(int fd) : fd_(fd) {}
  void Fail();
  bool SendAll(const std::vector<std::uint8_t>& bytes, std::chrono::steady_clock::time_point deadline);
  std::optional<wire::Reply> Receive(std::chrono::steady_clock::time_point deadline);
  // The reply to `request` within `deadline`; SoundWorking frames go to
  // `progress` and each starts the deadline afresh.
  std::optional<wire::Reply> Call(const wire::Request& request, std::chrono::milliseconds deadline = CallDeadline,
                                  const std::function<void(std::chrono::milliseconds)>& progress = {});
  std::optional<std::int32_t> ResultCall(const wire::Request& request);
  // A request answered by SoundResult after SoundWorking, as Sound.
  std::optional<std::string> SoundCall(const wire::Request& request,
                                       const std::function<void(std::chrono::milliseconds)>& progress);

  int fd_ = -1;
  bool closedByPeer_ = false;
  std::string refusal_;
  std::vector<std::uint8_t> in_;
  std::vector<wire::Snapshot> snapshots_;
};

}  // namespace varnholt::board::client
