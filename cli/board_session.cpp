// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/board_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include "board/wire/socket_path.h"
#include "cli/command_failure.h"

namespace varnholt::cli {
namespace {

using board::client::BoardConnection;
using board::client::CallDeadline;
using SteadyClock = std::chrono::steady_clock;

const std::string NoProgramLoaded =
    "the board has no DSP program loaded (start the window, or `varnholt board start --program FILE.OUT`)";

std::string DeadlineText() {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(CallDeadline).count()) + " s";
}

// A closed standard descriptor would be the next one opened, and the
// connection would take it: output meant for a closed standard output would
// go to the board. Each closed one gets /dev/null opened read-only, on which
// writes still fail as on a closed descriptor.
void KeepStandardDescriptorsTaken() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      const int taken = ::open("/dev/null", O_RDONLY);
      if (taken >= 0 && taken != fd) ::close(taken);
    }
  }
}

}  // namespace

BoardConnection ConnectToRunningBoard() {
  KeepStandardDescriptorsTaken();
  const auto socket = board::wire::BoardSocketPath();
  std::string error;
  bool noServer = false;
  const auto start = SteadyClock::now();
  if (auto connection = BoardConnection::Connect(socket, error, &noServer)) return std::move(*connection);
  if (noServer) throw CommandFailure(NoBoardRunning);
  if (SteadyClock::now() - start >= CallDeadline) {
    throw CommandFailure("the board server at " + socket.string() + " did not answer within " + DeadlineText());
  }
  throw CommandFailure(error);
}

namespace {

// The session the function table forwards to.
BoardSession* active = nullptr;

// Runs one call of the connection; a call that returns nothing is a lost link.
template <typename Call>
auto Forward(Call&& call) {
  const auto start = SteadyClock::now();
  auto result = call(active->Connection());
  if (!result) {
    active->Failed(SteadyClock::now() - start >= CallDeadline
                       ? "the board server did not answer within " + DeadlineText()
                       : std::string("the board server closed the connection"));
  }
  return result;
}

// The session's stand-in for the seven library functions. VH_Initialize and
// VH_Close are never forwarded: a command must not load, reset or unload the
// board a window is using.
DspFunctions SessionFunctions() {
  return DspFunctions{
      .initialize = [](const unsigned char*) -> std::int32_t { return -1; },
      .close = []() -> std::int32_t { return 0; },
      .dllVersion = []() -> const char* { return ""; },
      .dspFuncTx =
          [](std::int32_t code, std::int32_t payloadBytes) {
            const auto result = Forward([&](BoardConnection& c) { return c.Transmit(code, payloadBytes); });
            if (result && *result < 0) active->Failed(NoProgramLoaded);
            return result.value_or(-1);
          },
      .dspFuncRx =
          [](std::int32_t code) {
            return Forward([&](BoardConnection& c) { return c.ReplySize(code); }).value_or(0);
          },
      .putIntArray =
          [](const std::int32_t* words, std::int32_t count) {
            return Forward([&](BoardConnection& c) { return c.Put(words, count); }).value_or(-1);
          },
      .getIntArray =
          [](std::int32_t* buffer, std::int32_t count) {
            const auto result = Forward([&](BoardConnection& c) { return c.Get(buffer, count); });
            if (!result && buffer != nullptr && count > 0) std::fill(buffer, buffer + count, 0);
            return result.value_or(-1);
          },
  };
}

}  // namespace

BoardSession::BoardSession() : connection_(ConnectToRunningBoard()), link_(SessionFunctions()) {
  if (active != nullptr) throw std::logic_error("one board session at a time");
  active = this;
}

BoardSession::~BoardSession() {
  if (active == this) active = nullptr;
}

void BoardSession::Failed(std::string why) {
  if (!failure_) failure_ = std::move(why);
}

void BoardSession::Check() const {
  if (failure_) throw CommandFailure(*failure_);
}

}  // namespace varnholt::cli
