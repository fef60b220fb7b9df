// varnholt: checks a compressor fitting without the window. Drawing lives in
// the sibling program varnholt-plot, so the other commands start without
// loading Qt.
#include <iostream>

#include "cli/commands.h"
#include "cli/plot_helper.h"
#include "cli/program_frame.h"

int main(int argc, char** argv) {
  return varnholt::cli::RunProgram(argc, argv, [argv](const varnholt::cli::CommandLine& line) {
    using varnholt::cli::Command;
    switch (line.command) {
      case Command::Block: varnholt::cli::RunBlock(line, std::cout); break;
      case Command::Plot: varnholt::cli::HandOverToPlotHelper(argv); break;
      case Command::Process: varnholt::cli::RunProcess(line); break;
      case Command::None: break;
    }
  });
}
