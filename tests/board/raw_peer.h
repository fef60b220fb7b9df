// SPDX-License-Identifier: GPL-3.0-or-later
// A connection to the board server that sends raw frames and reads the
// replies, for the tests of what the server does with any bytes a peer sends.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

#include "board/wire/messages.h"

namespace varnholt::board::testing {

class RawPeer {
 public:
  explicit RawPeer(const std::filesystem::path& socket) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    timeval wait{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;
  ~RawPeer() { ::close(fd_); }
  bool Connected() const { return connected_; }
  // False once the server closed the connection.
  bool Send(const std::vector<std::uint8_t>& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  bool Send(const wire::Request& request) { return Send(wire::Encode(request)); }
  // The next reply other than SoundWorking; nothing when the connection ended.
  std::optional<wire::Reply> Next() {
    while (true) {
      bool bad = false;
      if (auto frame = wire::TakeFrame(in_, bad)) {
        auto reply = wire::DecodeReply(*frame);
        if (reply && std::holds_alternative<wire::SoundWorking>(*reply)) continue;
        return reply;
      }
      if (bad) return std::nullopt;
      std::uint8_t chunk[4096];
      const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
      if (got <= 0) return std::nullopt;
      in_.insert(in_.end(), chunk, chunk + got);
    }
  }
  template <typename Reply>
  std::optional<Reply> Call(const wire::Request& request) {
    if (!Send(request)) return std::nullopt;
    const auto reply = Next();
    if (const auto* typed = reply ? std::get_if<Reply>(&*reply) : nullptr) return *typed;
    return std::nullopt;
  }
  // True when the server closed the connection within the deadline.
  bool ClosedByServer(std::chrono::milliseconds deadline = std::chrono::seconds(2)) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    std::uint8_t chunk[4096];
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
      if (got <= 0) return true;
    }
    return false;
  }

 private:
  int fd_;
  bool connected_ = false;
  std::vector<std::uint8_t> in_;
};

}  // namespace varnholt::board::testing
