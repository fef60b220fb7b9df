// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt-board: the board server. Usually started by the DSP library or
// `varnholt board start`, which detach it; see docs/board.md.
//
//   varnholt-board [--socket PATH] [--program FILE] [--idle-exit SECONDS] [--detach]
//                  [--ready-fd N] [--input IN] [--output OUT] [--connect] [--log FILE]
//
// --detach forks once more and lets the parent exit at once, so that the
// starter can reap it and the server is nobody's child. --ready-fd N: see
// board/wire/ready_signal.h. --log FILE: the log, kept bounded
// (board/server/server_log.h); else standard error.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <iostream>
#include <memory>
#include <string_view>

#include "board/audio/board_sound.h"
#include "board/server/board_server.h"
#include "board/wire/ready_signal.h"
#include "board/wire/socket_path.h"

namespace {

int Usage(const std::string& why) {
  std::cerr << "varnholt-board: " << why
            << "\nusage: varnholt-board [--socket PATH] [--program FILE] [--idle-exit SECONDS] [--detach]\n"
               "                      [--ready-fd N] [--input IN] [--output OUT] [--connect] [--log FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace varnholt::board;
  server::ServerOptions options;
  options.socket = wire::BoardSocketPath();
  bool detach = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--detach") {
      detach = true;
    } else if ((arg == "--input" || arg == "--output") && hasValue) {
      if (!options.initialSound) options.initialSound.emplace();
      (arg == "--input" ? options.initialSound->input : options.initialSound->output) = argv[++i];
    } else if (arg == "--connect") {
      if (!options.initialSound) options.initialSound.emplace();
      options.initialSound->connect = true;
    } else if (arg == "--socket" && hasValue) {
      options.socket = argv[++i];
    } else if (arg == "--program" && hasValue) {
      options.programFile = argv[++i];
    } else if (arg == "--log" && hasValue) {
      options.log = std::filesystem::absolute(argv[++i]);
    } else if (arg == wire::ReadyFdOption && hasValue) {
      const std::string_view value = argv[++i];
      int fd = -1;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), fd);
      if (error != std::errc() || end != value.data() + value.size() || fd <= STDERR_FILENO ||
          ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        return Usage(std::string(wire::ReadyFdOption) + " takes an open descriptor above 2, not '" + std::string(value) + "'");
      }
      options.readyFd = fd;
    } else if (arg == "--idle-exit" && hasValue) {
      const std::string_view value = argv[++i];
      long seconds = -1;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
      if (error != std::errc() || end != value.data() + value.size() || seconds < 0 ||
          seconds > server::MaxIdleExitSeconds) {
        return Usage("--idle-exit takes whole seconds from 0 to " + std::to_string(server::MaxIdleExitSeconds) +
                     ", not '" + std::string(value) + "'");
      }
      options.idleExit = std::chrono::seconds(seconds);
    } else {
      return Usage("unknown argument '" + std::string(arg) + "'");
    }
  }
  if (!options.programFile.empty()) options.programFile = std::filesystem::absolute(options.programFile);
  if (auto& sound = options.initialSound) {
    if (wire::InputIsFile(sound->input)) sound->input = std::filesystem::absolute(sound->input);
    if (wire::OutputIsFile(sound->output)) sound->output = std::filesystem::absolute(sound->output);
  }
  if (const auto why = wire::PrepareSocketFolder(options.socket); !why.empty()) {
    std::cerr << "varnholt-board: " << why << "\n";
    return 1;
  }
  if (detach) {
    const pid_t child = ::fork();
    if (child < 0) {
      std::cerr << "varnholt-board: fork: " << std::strerror(errno) << "\n";
      return 1;
    }
    if (child > 0) _exit(0);
  }
  // The sound decides the clock: the monotonic one until a sound request
  // brings JACK or a file in.
  auto sound = std::make_unique<audio::BoardSound>();
  options.sound = sound.get();
  switch (server::Serve(options, std::move(sound))) {
    case server::ServeOutcome::Stopped:
    case server::ServeOutcome::AlreadyRunning:
      return 0;
    case server::ServeOutcome::Failed:
      break;
  }
  return 1;
}
