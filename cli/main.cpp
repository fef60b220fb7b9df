// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt: checks a compressor fitting without the window. Drawing lives in
// the sibling program varnholt-plot, so the other commands start without
// loading Qt.
#include "cli/commands.h"
#include "command/program_frame.h"

int main(int argc, char** argv) {
  return varnholt::cli::RunProgram(argc, argv, varnholt::cli::VarnholtCommands(argv));
}
