// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/board_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <utility>

#include "board/client/board_functions.h"
#include "board/wire/socket_path.h"
#include "errors/command_failure.h"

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

BoardSession::BoardSession()
    : connection_(ConnectToRunningBoard()), link_(board::client::BindBoardFunctions(connection_)) {}

BoardSession::~BoardSession() { board::client::UnbindBoardFunctions(); }

void BoardSession::Check() {
  const auto status = connection_.Connected() ? connection_.GetStatus() : std::nullopt;
  if (!status) {
    throw CommandFailure("the board server did not answer within " + DeadlineText() + " or closed the connection");
  }
  if (!status->loaded) throw CommandFailure(NoProgramLoaded);
}

}  // namespace varnholt::cli
