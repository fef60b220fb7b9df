// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/client/board_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varnholt::board::client {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Waits for `events` on fd until the deadline; false when it passed.
bool WaitFor(int fd, short events, SteadyClock::time_point deadline) {
  while (true) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// "a regular file", "a folder", ... when something other than a socket (or
// a link to one) is at `path`; empty when a socket or nothing is there.
std::string NotASocket(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || S_ISSOCK(info.st_mode)) return {};
  if (S_ISLNK(info.st_mode)) return "a symbolic link";
  if (S_ISDIR(info.st_mode)) return "a folder";
  if (S_ISREG(info.st_mode)) return "a regular file";
  return "a special file";
}

// The user who started the server at the other end of `fd`, when that is
// not us: "user NAME (user id N)" or "user id N"; nothing when it is us.
std::optional<std::string> OtherUsersServer(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid == ::geteuid()) return std::nullopt;
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> names(16384);
  const bool named = ::getpwuid_r(peer.uid, &entry, names.data(), names.size(), &found) == 0 && found != nullptr;
  const std::string id = "user id " + std::to_string(peer.uid);
  return named ? "user " + std::string(entry.pw_name) + " (" + id + ")" : id;
}

}  // namespace

std::string DeadlineText(std::chrono::milliseconds duration) {
  const auto tenths = (duration.count() + 50) / 100;
  return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") + " s";
}

std::optional<BoardConnection> BoardConnection::Connect(const std::filesystem::path& socket, std::string& error,
                                                        bool* noServer, std::chrono::milliseconds deadline) {
  if (noServer != nullptr) *noServer = false;
  const auto until = SteadyClock::now() + deadline;
  const std::string at = "the board server at " + socket.string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socket.native().size() >= sizeof address.sun_path) {
    error = "the socket path is too long: " + socket.string();
    return std::nullopt;
  }
  std::memcpy(address.sun_path, socket.c_str(), socket.native().size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return std::nullopt;
  }
  BoardConnection connection(fd);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int cause = errno;
    if (cause == EINPROGRESS || cause == EAGAIN) {
      // A full backlog: the server is alive but busy; wait for room.
      int result = 0;
      socklen_t size = sizeof result;
      if (!WaitFor(fd, POLLOUT, until) || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &size) != 0 || result != 0) {
        error = at + " did not answer within " + DeadlineText(deadline);
        return std::nullopt;
      }
    } else if (const auto other = NotASocket(socket); !other.empty()) {
      error = socket.string() + " is " + other + ", not the board's socket (remove it, or name another socket in "
              "VARNHOLT_BOARD_SOCKET)";
      return std::nullopt;
    } else {
      if (noServer != nullptr) *noServer = cause == ENOENT || cause == ECONNREFUSED;
      error = "cannot connect to " + socket.string() + ": " + std::strerror(cause);
      return std::nullopt;
    }
  }
  // Asked now: a refused connection is closed on both ends before Hello.
  const std::optional<std::string> otherUser = OtherUsersServer(fd);
  // A busy server says so and closes before our Hello is read: what it said
  // is read even when sending failed.
  connection.SendAll(wire::Encode(wire::Request{wire::Hello{}}), until);
  const auto reply = connection.Receive(until);
  if (const auto* busy = reply ? std::get_if<wire::Busy>(&*reply) : nullptr) {
    error = at + " is busy: it serves " + std::to_string(busy->clients) + " clients, the most it takes";
    return std::nullopt;
  }
  const auto* hello = reply ? std::get_if<wire::Hello>(&*reply) : nullptr;
  if (hello != nullptr && hello->magic == wire::Magic && hello->version == wire::Version) return connection;
  if (!reply && !connection.closedByPeer_ && SteadyClock::now() >= until) {
    error = at + " did not answer within " + DeadlineText(deadline);
  } else if (otherUser && !reply && connection.closedByPeer_) {
    // A board serves the user who started it and closes on anyone else.
    error = at + " belongs to " + *otherUser + " and refused us: a board serves only the user who started it";
  } else {
    // Closed at once with nothing said: a server in its last moments.
    if (noServer != nullptr) *noServer = !reply && connection.closedByPeer_;
    error = at + " refused the connection or speaks another version";
  }
  return std::nullopt;
}

BoardConnection::BoardConnection(BoardConnection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      closedByPeer_(other.closedByPeer_),
      refusal_(std::move(other.refusal_)),
      in_(std::move(other.in_)),
      snapshots_(std::move(other.snapshots_)) {}

BoardConnection& BoardConnection::operator=(BoardConnection&& other) noexcept {
  if (this != &other) {
    Fail();
    fd_ = std::exchange(other.fd_, -1);
    closedByPeer_ = other.closedByPeer_;
    refusal_ = std::move(other.refusal_);
    in_ = std::move(other.in_);
    snapshots_ = std::move(other.snapshots_);
  }
  return *this;
}

BoardConnection::~BoardConnection() { Fail(); }

void BoardConnection::Fail() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  in_.clear();
}

bool BoardConnection::SendAll(const std::vector<std::uint8_t>& bytes, SteadyClock::time_point deadline) {
  std::size_t done = 0;
  while (fd_ >= 0 && done < bytes.size()) {
    const ssize_t sent = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      done += static_cast<std::size_t>(sent);
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      if (!WaitFor(fd_, POLLOUT, deadline)) break;
    } else {
      if (sent < 0 && (errno == EPIPE || errno == ECONNRESET)) closedByPeer_ = true;
      break;
    }
  }
  return done == bytes.size();
}

std::optional<wire::Reply> BoardConnection::Receive(SteadyClock::time_point deadline) {
  while (fd_ >= 0) {
    bool bad = false;
    if (auto frame = wire::TakeFrame(in_, bad)) {
      auto reply = wire::DecodeReply(*frame);
      if (reply) return reply;
      break;
    }
    if (bad || !WaitFor(fd_, POLLIN, deadline)) break;
    std::uint8_t chunk[8192];
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got > 0) {
      in_.insert(in_.end(), chunk, chunk + got);
    } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      closedByPeer_ = true;
      break;
    }
  }
  Fail();
  return std::nullopt;
}

std::optional<wire::Reply> BoardConnection::Call(const wire::Request& request, std::chrono::milliseconds within,
                                                 const std::function<void(std::chrono::milliseconds)>& progress) {
  if (fd_ < 0) return std::nullopt;
  auto deadline = SteadyClock::now() + within;
  if (!SendAll(wire::Encode(request), deadline)) {
    Fail();
    return std::nullopt;
  }
  while (auto reply = Receive(deadline)) {
    if (const auto* working = std::get_if<wire::SoundWorking>(&*reply); working != nullptr && progress) {
      progress(std::chrono::milliseconds(working->elapsedMs));
      deadline = SteadyClock::now() + within;
      continue;
    }
    if (auto* snapshot = std::get_if<wire::Snapshot>(&*reply)) {
      // Keep only the latest few for NextSnapshot.
      if (snapshots_.size() >= 64) snapshots_.erase(snapshots_.begin());
      snapshots_.push_back(*snapshot);
      continue;
    }
    if (std::holds_alternative<wire::Hello>(*reply)) break;
    return reply;
  }
  Fail();
  return std::nullopt;
}

std::optional<std::int32_t> BoardConnection::ResultCall(const wire::Request& request) {
  refusal_.clear();
  const auto reply = Call(request);
  if (!reply) return std::nullopt;
  if (const auto* result = std::get_if<wire::Result>(&*reply)) return result->value;
  if (const auto* refused = std::get_if<wire::Refused>(&*reply)) {
    refusal_ = refused->reason.empty() ? "the board refused the call" : refused->reason;
    return -1;
  }
  Fail();
  return std::nullopt;
}

std::optional<std::int32_t> BoardConnection::Initialize(const std::string& absolutePath) {
  if (!wire::PathProblem(absolutePath).empty()) {
    // Refused here as the server refuses it: the board starts afresh unloaded.
    if (!Close()) return std::nullopt;
    return -1;
  }
  return ResultCall(wire::Initialize{absolutePath});
}

std::optional<std::int32_t> BoardConnection::Close() { return ResultCall(wire::Close{}); }

std::optional<std::int32_t> BoardConnection::Transmit(std::int32_t code, std::int32_t payloadBytes) {
  return ResultCall(wire::Transmit{code, payloadBytes});
}

std::optional<std::int32_t> BoardConnection::ReplySize(std::int32_t code) { return ResultCall(wire::ReplySize{code}); }

std::optional<std::int32_t> BoardConnection::Put(const std::int32_t* words, std::int32_t count) {
  wire::Put put{count, {}};
  if (words != nullptr && count == ParamBlockWords) put.words.assign(words, words + count);
  return ResultCall(put);
}

std::optional<std::int32_t> BoardConnection::Get(std::int32_t* buffer, std::int32_t count) {
  const auto reply = Call(wire::Get{buffer == nullptr ? 0 : count});
  const auto* words = reply ? std::get_if<wire::Words>(&*reply) : nullptr;
  if (words == nullptr || (count > 0 && words->words.size() > static_cast<std::size_t>(count))) {
    Fail();
    return std::nullopt;
  }
  if (buffer != nullptr && count > 0) {
    std::fill(buffer, buffer + count, 0);
    std::transform(words->words.begin(), words->words.end(), buffer, [](std::uint32_t w) { return static_cast<std::int32_t>(w); });
  }
  return words->result;
}

std::optional<wire::Status> BoardConnection::GetStatus() {
  const auto reply = Call(wire::StatusRequest{});
  if (const auto* status = reply ? std::get_if<wire::Status>(&*reply) : nullptr) return *status;
  Fail();
  return std::nullopt;
}

bool BoardConnection::SetLimits(const OutputLimits& limits) {
  if (!limits.Valid()) return false;
  return ResultCall(wire::Limits::Of(limits)) == 0;
}

bool BoardConnection::SetBandLimits(const OutputLimits& limits) {
  const auto status = GetStatus();
  if (!status) return false;
  OutputLimits merged = limits;
  merged.ceilingDbSpl = status->limits.ToOutputLimits().ceilingDbSpl;
  return SetLimits(merged);
}

bool BoardConnection::Stop() {
  const bool acknowledged = ResultCall(wire::Stop{}).has_value();
  Fail();
  return acknowledged;
}

std::optional<std::string> BoardConnection::Sound(const wire::Sound& request,
                                                 const std::function<void(std::chrono::milliseconds)>& progress) {
  if (auto problem = wire::SoundProblem(request); !problem.empty()) return problem;
  return SoundCall(request, progress);
}

std::optional<std::string> BoardConnection::HoldSound(const wire::Sound& request, const std::string& holder) {
  if (auto problem = wire::SoundProblem(request); !problem.empty()) return problem;
  return SoundCall(wire::HoldSound{request, holder.substr(0, wire::MaxHolderBytes)}, {});
}

std::optional<std::string> BoardConnection::ReleaseSound() { return SoundCall(wire::ReleaseSound{}, {}); }

std::optional<std::string> BoardConnection::SoundCall(const wire::Request& request,
                                                      const std::function<void(std::chrono::milliseconds)>& progress) {
  const auto reply = Call(request, SoundWordDeadline, progress ? progress : [](std::chrono::milliseconds) {});
  if (const auto* result = reply ? std::get_if<wire::SoundResult>(&*reply) : nullptr) return result->error;
  Fail();
  return std::nullopt;
}

bool BoardConnection::Subscribe(std::uint32_t rate) {
  if (rate < wire::MinSnapshotRate || rate > wire::MaxSnapshotRate || fd_ < 0) return false;
  if (SendAll(wire::Encode(wire::Request{wire::Subscribe{rate}}), SteadyClock::now() + CallDeadline)) return true;
  Fail();
  return false;
}

std::optional<wire::Snapshot> BoardConnection::NextSnapshot(std::chrono::milliseconds deadline) {
  if (!snapshots_.empty()) {
    auto first = snapshots_.front();
    snapshots_.erase(snapshots_.begin());
    return first;
  }
  const auto reply = Receive(SteadyClock::now() + deadline);
  if (const auto* snapshot = reply ? std::get_if<wire::Snapshot>(&*reply) : nullptr) return *snapshot;
  Fail();
  return std::nullopt;
}

}  // namespace varnholt::board::client
