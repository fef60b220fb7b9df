// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt board start | stop | status: the board server the window and the
// command line share.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "board/client/limits_text.h"
#include "board/client/server_start.h"
#include "board/server/board_server.h"
#include "board/wire/socket_path.h"
#include "cli/board_latency.h"
#include "cli/board_limits.h"
#include "cli/board_session.h"
#include "cli/commands.h"
#include "cli/interrupt_note.h"
#include "errors/command_failure.h"
#include "tables/start_values.h"
#include "text/control_escapes.h"

namespace varnholt::cli {

namespace {

using board::client::BoardConnection;

// The sound options of start and sound: words as they are, files made
// absolute here (the server has another working folder). What is not given
// stays as `current` holds it.
std::optional<board::wire::Sound> SoundOptions(const Arguments& arguments, board::wire::Sound current = {}) {
  const auto input = arguments.Text("--input"), output = arguments.Text("--output");
  if (!input && !output && !arguments.Has("--connect")) return std::nullopt;
  const auto place = [](const std::string& value, bool file) {
    if (value.empty()) throw UsageError("--input and --output take a word or a WAV file");
    return file ? std::filesystem::absolute(value).string() : value;
  };
  if (input) current.input = place(*input, board::wire::InputIsFile(*input));
  if (output) current.output = place(*output, board::wire::OutputIsFile(*output));
  current.connect = arguments.Has("--connect");
  return current;
}

// Waits for the change however long it takes while the server says it
// still works on it, with a line on standard error that counts the seconds.
// Interrupted, it says that the server goes on with the change.
void ApplySound(BoardConnection& board, const board::wire::Sound& sound) {
  const InterruptNote note("varnholt: no longer waiting; the board goes on changing its sound and switches once it "
                           "is done (`varnholt board status` shows it)");
  const bool terminal = ::isatty(STDERR_FILENO) != 0;
  bool waited = false;
  const auto error = board.Sound(sound, [&](std::chrono::milliseconds elapsed) {
    if (!waited || terminal) {
      std::cerr << (terminal ? "\r" : "") << "varnholt: changing the board's sound ("
                << std::chrono::duration_cast<std::chrono::seconds>(elapsed).count() << " s)" << (terminal ? "" : "\n")
                << std::flush;
    }
    waited = true;
  });
  if (waited && terminal) std::cerr << "\n";
  if (!error) throw CommandFailure("the board server stopped answering while it changed the sound");
  if (!error->empty()) throw CommandFailure("the board's sound is unchanged: " + *error);
}

std::filesystem::path ProgramBesideVarnholt() {
  std::error_code ignored;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ignored);
  const auto beside = self.parent_path() / DspProgramFileName;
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
  if (const auto seconds = arguments.WholeNumber("--idle-exit", "seconds", 0, board::server::MaxIdleExitSeconds)) {
    options.idleExitSeconds = *seconds;
  }
  const auto sound = SoundOptions(arguments);
  std::string error;
  bool noServer = false;
  if (auto running = BoardConnection::Connect(options.socket, error, &noServer)) {
    const auto status = running->GetStatus();
    std::cout << "a board is already running (pid " << (status ? status->pid : 0) << ", "
              << EscapeControls(options.socket.string()) << ")\n";
    if (sound) ApplySound(*running, *sound);
    return;
  }
  if (!noServer) throw CommandFailure(error);
  if (arguments.Has("--foreground")) {
    if (const auto why = board::wire::PrepareSocketFolder(options.socket); !why.empty()) throw CommandFailure(why);
    std::vector<std::string> args{board::client::ServerProgram().string(), "--socket", options.socket.string()};
    if (!options.programFile.empty()) args.insert(args.end(), {"--program", options.programFile.string()});
    if (options.idleExitSeconds) args.insert(args.end(), {"--idle-exit", std::to_string(*options.idleExitSeconds)});
    if (sound) {
      args.insert(args.end(), {"--input", sound->input, "--output", sound->output});
      if (sound->connect) args.push_back("--connect");
    }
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
  std::cout << "board started (pid " << (status ? status->pid : 0) << ", " << EscapeControls(options.socket.string())
            << ")\n";
  if (sound) ApplySound(*started, *sound);
}

void Sound(const Arguments& arguments) {
  auto board = ConnectToRunningBoard();
  const auto status = board.GetStatus();
  if (!status) throw CommandFailure("the board server does not answer");
  const auto sound = SoundOptions(arguments, {status->sound.input, status->sound.output, false});
  if (!sound) throw UsageError("board sound needs --input, --output or --connect");
  ApplySound(board, *sound);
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

// Milliseconds to two decimals, as the status shows them.
double Rounded(double ms) { return std::round(ms * 100.0) / 100.0; }

nlohmann::ordered_json LatencyJson(const board::wire::LatencyParts& parts) {
  return {
      {"conversion_in_ms", Rounded(parts.conversionInMs)}, {"gathering_ms", Rounded(parts.gatheringMs)},
      {"filter_ms", Rounded(parts.filterMs)},           {"conversion_out_ms", Rounded(parts.conversionOutMs)},
      {"period_ms", Rounded(parts.periodMs)},
  };
}

void Status(const Arguments& arguments) {
  auto board = ConnectToRunningBoard();
  const auto status = board.GetStatus();
  if (!status) throw CommandFailure("the board server does not answer");
  nlohmann::ordered_json json = {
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
      {"audio", status->sound.audio},
      {"input", status->sound.input},
      {"output", status->sound.output},
      {"rate", status->sound.rate},
      {"period", status->sound.period},
      {"latency_ms", Rounded(status->sound.latency.TotalMs())},
      {"latency", LatencyJson(status->sound.latency)},
      {"xruns", status->sound.xruns},
      {"limits", LimitsJson(status->limits.ToOutputLimits())},
  };
  if (!status->programProblem.empty()) json["program_problem"] = status->programProblem;
  if (status->sound.jackLost) json["jack"] = "the JACK server went away";
  if (!status->holder.empty()) json["held_by"] = status->holder;
  if (!status->sound.recordingState.empty()) {
    json["recording"] = {
        {"file", status->sound.recordingFile},
        {"state", status->sound.recordingState},
        {"bytes", status->sound.recordingBytes},
        {"limit_bytes", status->sound.recordingLimitBytes},
    };
    if (!status->sound.recordingError.empty()) json["recording"]["error"] = status->sound.recordingError;
  }
  if (arguments.Has("--json")) {
    // A path need not be UTF-8; JSON must be: such bytes become U+FFFD.
    std::string text;
    try {
      text = json.dump();
    } catch (const nlohmann::json::type_error&) {
      text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      std::cerr << "varnholt: bytes that are not UTF-8 in a path are shown as U+FFFD\n";
    }
    std::cout << text << "\n";
    return;
  }
  for (const auto& [key, value] : json.items()) {
    if (key == "latency") continue;  // told on the latency_ms line
    if (key == "limits") {
      for (const Ear ear : BothEars) {
        std::cout << "limits_" << (ear == Ear::Left ? "left" : "right") << ": "
                  << board::client::EarLimitsText(status->limits.ToOutputLimits(), ear) << "\n";
      }
      continue;
    }
    if (key == "latency_ms") {
      std::cout << key << ": " << value.dump() << " " << LatencyLine(status->sound.latency) << "\n";
      continue;
    }
    std::cout << key << ": " << EscapeControls(value.is_string() ? value.get<std::string>()
                                                   : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) << "\n";
  }
}

}  // namespace

CommandSpec BoardCommand() {
  return {
      .name = "board",
      .synopsis = "start|stop|status|sound|latency|limit",
      .summary = "start, stop, look at or limit the board server the window and varnholt share",
      .description = "The simulated board runs in its own process, varnholt-board, which the window\n"
                     "starts when it needs it and every tool on the machine shares. Its socket is\n"
                     "$VARNHOLT_BOARD_SOCKET, else $XDG_RUNTIME_DIR/varnholt/board.sock, else\n"
                     "/tmp/varnholt-<uid>/board.sock.\n",
      .subcommands =
          {
              {
                  .name = "start",
                  .synopsis = "[--program FILE.OUT] [--idle-exit S] [--foreground] [--input IN] [--output OUT] "
                              "[--connect]",
                  .summary = "start the board server unless one runs",
                  .description = "Starts the board server in the background with the DSP program file\n"
                                 "(default: the one beside varnholt) and returns once it answers. With\n"
                                 "sound options, sets the board's sound as `varnholt board sound` does\n"
                                 "(also when a board already runs).\n",
                  .options = {{"--program", "FILE.OUT", "the DSP program file to load"},
                              {"--idle-exit", "S", "end S seconds after the last client left (0: never;\n"
                                                   "default 600)"},
                              {"--foreground", "", "run in this terminal instead, logging here"},
                              {"--input", "IN", "program (default), jack, or a WAV file played in a loop"},
                              {"--output", "OUT", "none (default), jack, or a WAV file to record to"},
                              {"--connect", "", "connect the JACK ports to the system's capture and playback"}},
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
                  .description = "Prints the server's process id, socket, DSP program file (and why it did\n"
                                 "not load, if so), whether it is loaded, programmed, muted or at 0 dB,\n"
                                 "the other clients, its uptime,\n"
                                 "the blocks it ran and missed, and its sound: audio (none, file or jack),\n"
                                 "input, output, rate and period of its clock, latency_ms with its parts\n"
                                 "(latency in JSON: under JACK the rate conversion in and out, the\n"
                                 "silence its output starts with, and one JACK period; always the\n"
                                 "engine's filter), xruns (JACK periods it played short or took too long\n"
                                 "for), the recording, if any, and the output limits of each ear\n"
                                 "(limits_left, limits_right; limits in JSON, null for a band without\n"
                                 "one).\n",
                  .options = {{"--json", "", "one JSON object instead of lines"}},
                  .run = Status,
              },
              {
                  .name = "sound",
                  .synopsis = "[--input IN] [--output OUT] [--connect]",
                  .summary = "change where the running board's sound comes from and goes to",
                  .description =
                      "Changes the running board's input and output without resetting it (its\n"
                      "program, gains, mute and 0 dB stay). IN is program (the DSP program file's\n"
                      "stimuli), jack (the JACK ports varnholt-board:in_left and in_right) or a WAV\n"
                      "file of any rate and channel count, played in a loop; OUT is none, jack\n"
                      "(varnholt-board:out_left and out_right) or a WAV file that records both\n"
                      "ears at 24 kHz in 32-bit float until the sound changes again or it reaches\n"
                      "1 GiB. An option not given keeps its current setting; write ./jack for a\n"
                      "file named jack. When a file or the JACK server cannot be used, the old\n"
                      "sound runs on. A long change (a long file to convert) is waited for, with\n"
                      "a line on standard error counting the seconds; interrupted, the command\n"
                      "stops waiting and the board still switches once the change is done.\n",
                  .options = {{"--input", "IN", "program, jack, or a WAV file played in a loop"},
                              {"--output", "OUT", "none, jack, or a WAV file to record to"},
                              {"--connect", "", "connect the JACK ports to the system's capture and playback"}},
                  .run = Sound,
              },
              {
                  .name = "latency",
                  .synopsis = "[--count N]",
                  .summary = "measure the running board's delay on JACK with clicks",
                  .description =
                      "Sends N clicks (default 10, a fifth of a second apart) from the JACK client\n"
                      "varnholt-latency into varnholt-board:in_left and finds each again in what\n"
                      "out_left gives back; then the same through the client's own ports wired\n"
                      "to each other, JACK's own loop. Prints the measured delay (median, least\n"
                      "and most) against the delay the board's status computes, with its parts.\n"
                      "The board's input and output must both be jack.\n",
                  .options = {{"--count", "N", "clicks to send, 1 to 1000"}},
                  .run = MeasureBoardLatency,
              },
              BoardLimitCommand(),
          },
  };
}

}  // namespace varnholt::cli
