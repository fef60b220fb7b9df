// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/board_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "board/wire/socket_path.h"

namespace varnholt::cli {
namespace {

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

board::client::BoardConnection ConnectToRunningBoard() {
  KeepStandardDescriptorsTaken();
  return board::client::ConnectToRunningBoard(board::wire::BoardSocketPath());
}

BoardSession::BoardSession() : connection_(ConnectToRunningBoard()), port_(connection_), link_(port_) {}

void BoardSession::ProgramFitting(const ParamBlock& block, const board::OutputLimits& limits) {
  board::client::ProgramRunningBoard(connection_, block, limits);
}

void BoardSession::Check(ExchangeOutcome outcome) const { board::client::CheckExchange(connection_, outcome); }

}  // namespace varnholt::cli
