// SPDX-License-Identifier: GPL-3.0-or-later
// Connects to a board server's socket, says hello and exits 0 when the server
// closes the connection without a reply, 1 otherwise. Run as another user by
// the server test.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "board/wire/messages.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, argv[1], sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 1;
  const auto hello = varnholt::board::wire::Encode(varnholt::board::wire::Request{varnholt::board::wire::Hello{}});
  ::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 2000) <= 0) return 1;
  char byte;
  return ::recv(fd, &byte, 1, 0) <= 0 ? 0 : 1;
}
