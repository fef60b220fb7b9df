// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt board start | stop | status: the board server the window and the
// command line share.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "board/client/server_start.h"
#include "board/wire/socket_path.h"
#include "cli/board_session.h"
#include "cli/command_failure.h"
#include "cli/commands.h"

namespace varnholt::cli {

namespace {

using board::client::BoardConnection;

constexpr char DefaultProgramFile[] = "Zidezi200_DevudadAdudadevar.OUT";

std::filesystem::path ProgramBesideVarnholt() {
  std::error_code ignored;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ignored);
  const auto beside = self.parent_path() / DefaultProgramFile;
  return std::filesystem::is_regular_file(beside, ignored) ? beside : std::filesystem::path();
}

void Start(const Arguments& arguments) {
  board::client::StartOptions options;
  options.socket = board::wire::BoardSocketPath();
  if (const auto program = arguments.Text("--program")) {
    options.programFile = std::filesystem::absolute(*program);
    std::error_code error;
    if (!std::filesystem::is_regular_file(options.programFile, error)) {
      throw FileFailure(options.programFile, error ? error.message() : "not a regular file");
    }
  } else {
    options.programFile = ProgramBesideVarnholt();
  }
  if (const auto seconds = arguments.WholeNumber("--idle-exit", "seconds")) {
    if (*seconds < 0) throw UsageError("--idle-exit takes 0 (never) or more seconds");
    options.idleExitSeconds = *seconds;
  }
  std::string error;
  bool noServer = false;
  if (auto running = BoardConnection::Connect(options.socket, error, &noServer)) {
    const auto status = running->GetStatus();
    std::cout << "a board is already running (pid " << (status ? status->pid : 0) << ", " << options.socket.string()
              << ")\n";
    return;
  }
  if (!noServer) throw CommandFailure(error);
  if (arguments.Has("--foreground")) {
    if (const auto why = board::wire::PrepareSocketFolder(options.socket); !why.empty()) throw CommandFailure(why);
    std::vector<std::string> args{board::client::ServerProgram().string(), "--socket", options.socket.string()};
    if (!options.programFile.empty()) args.insert(args.end(), {"--program", options.programFile.string()});
    if (options.idleExitSeconds) args.insert(args.end(), {"--idle-exit", std::to_string(*options.idleExitSeconds)});
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::cout.flush();
    ::execv(argv[0], argv.data());
    throw FileFailure(args[0], std::strerror(errno));
  }
  auto started = board::client::StartServer(options, error);
  if (!started) throw CommandFailure(error);
  const auto status = started->GetStatus();
  std::cout << "board started (pid " << (status ? status->pid : 0) << ", " << options.socket.string() << ")\n";
}

void Stop(const Arguments&) {
  auto board = ConnectToRunningBoard();
  const auto status = board.GetStatus();
  if (!status || !board.Stop()) throw CommandFailure("the board server did not acknowledge the stop");
  // Done when its socket is gone, which is the server's last act.
  const auto socket = board::wire::BoardSocketPath();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::filesystem::exists(socket) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::cout << "board stopped (pid " << status->pid << ")\n";
}

void Status(const Arguments& arguments) {
  auto board = ConnectToRunningBoard();
  const auto status = board.GetStatus();
  if (!status) throw CommandFailure("the board server does not answer");
  const nlohmann::ordered_json json = {
      {"pid", status->pid},
      {"socket", status->socket},
      {"program", status->program},
      {"loaded", status->loaded},
      {"programmed", status->programmed},
      {"muted", status->muted},
      {"unity", status->unity},
      {"clients", status->clients - 1},  // not counting this one
      {"uptime_s", static_cast<double>(status->uptimeMs) / 1000.0},
      {"blocks", status->blocks},
      {"late_blocks", status->lateBlocks},
  };
  if (arguments.Has("--json")) {
    std::cout << json.dump() << "\n";
    return;
  }
  for (const auto& [key, value] : json.items()) {
    std::cout << key << ": " << (value.is_string() ? value.get<std::string>() : value.dump()) << "\n";
  }
}

}  // namespace

CommandSpec BoardCommand() {
  return {
      .name = "board",
      .synopsis = "start|stop|status",
      .summary = "start, stop or look at the board server the window and varnholt share",
      .description = "The simulated board runs in its own process, varnholt-board, which the window\n"
                     "starts when it needs it and every tool on the machine shares. Its socket is\n"
                     "$VARNHOLT_BOARD_SOCKET, else $XDG_RUNTIME_DIR/varnholt/board.sock, else\n"
                     "/tmp/varnholt-<uid>/board.sock.\n",
      .subcommands =
          {
              {
                  .name = "start",
                  .synopsis = "[--program FILE.OUT] [--idle-exit S] [--foreground]",
                  .summary = "start the board server unless one runs",
                  .description = "Starts the board server in the background with the DSP program file\n"
                                 "(default: the one beside varnholt) and returns once it answers.\n",
                  .options = {{"--program", "FILE.OUT", "the DSP program file to load"},
                              {"--idle-exit", "S", "end S seconds after the last client left (0: never;\n"
                                                   "default 600)"},
                              {"--foreground", "", "run in this terminal instead, logging here"}},
                  .run = Start,
              },
              {
                  .name = "stop",
                  .summary = "end the running board server",
                  .description = "Asks the running board server to end and waits until it has.\n",
                  .run = Stop,
              },
              {
                  .name = "status",
                  .synopsis = "[--json]",
                  .summary = "what the running board server holds",
                  .description = "Prints the server's process id, socket, DSP program file, whether it is\n"
                                 "loaded, programmed, muted or at 0 dB, the other clients, its uptime and\n"
                                 "the blocks it ran and missed.\n",
                  .options = {{"--json", "", "one JSON object instead of lines"}},
                  .run = Status,
              },
          },
  };
}

}  // namespace varnholt::cli
