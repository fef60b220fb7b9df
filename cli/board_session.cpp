// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/board_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "board/wire/socket_path.h"
#include "errors/command_failure.h"

namespace varnholt::cli {
namespace {

using board::client::BoardConnection;
using board::client::CallDeadline;
using board::client::DeadlineText;

const std::string NoProgramLoaded =
    "the board has no DSP program loaded (start the window, or `varnholt board start --program FILE.OUT`)";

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
  if (auto connection = BoardConnection::Connect(socket, error, &noServer)) return std::move(*connection);
  throw CommandFailure(noServer ? NoBoardRunning : error);
}

BoardSession::BoardSession() : connection_(ConnectToRunningBoard()), port_(connection_), link_(port_) {}

void BoardSession::ProgramFitting(const ParamBlock& block, const board::OutputLimits& limits) {
  if (!connection_.SetBandLimits(limits)) Check(ExchangeOutcome::LinkLost);
  Check(link_.Program(block));
}

void BoardSession::Check(ExchangeOutcome outcome) const {
  if (outcome != ExchangeOutcome::Done && !connection_.Refusal().empty()) throw CommandFailure(connection_.Refusal());
  switch (outcome) {
    case ExchangeOutcome::Done:
      return;
    case ExchangeOutcome::NoProgram:
      throw CommandFailure(NoProgramLoaded);
    case ExchangeOutcome::LinkLost:
      throw CommandFailure("the board server did not answer within " + DeadlineText(CallDeadline) +
                           " or closed the connection");
  }
}

}  // namespace varnholt::cli
