// SPDX-License-Identifier: GPL-3.0-or-later
// `varnholt mute` and `varnholt unity`: the two commands that send no data.
#include "cli/board_session.h"
#include "cli/commands.h"

namespace varnholt::cli {
namespace {

void SendCommand(std::int32_t code) {
  BoardSession board;
  board.Check(board.Link().Command(code));
}

}  // namespace

CommandSpec MuteCommand() {
  return {
      .name = "mute",
      .synopsis = "",
      .summary = "mute the running board, as \"Mute\" does",
      .description = "Sets every gain of the running board to 0 (both ears, all bands) until\n"
                     "the next programming, with the window's \"Mute\" command.\n",
      .options = {},
      .minArguments = 0,
      .maxArguments = 0,
      .run = [](const Arguments&) { SendCommand(CmdMute); },
  };
}

CommandSpec UnityCommand() {
  return {
      .name = "unity",
      .synopsis = "",
      .summary = "pass sound at 0 dB on the running board, as \"0 dB Gain\" does",
      .description = "Sets every gain of the running board to 1 (0 dB) until the next\n"
                     "programming, with the window's \"0 dB Gain\" command.\n",
      .options = {},
      .minArguments = 0,
      .maxArguments = 0,
      .run = [](const Arguments&) { SendCommand(CmdUnityGain); },
  };
}

}  // namespace varnholt::cli
