#include "cli/block_listing.h"
#include "cli/commands.h"
#include "cli/fitting.h"

namespace varnholt::cli {

void RunBlock(const CommandLine& line, std::ostream& out) {
  const Fitting fitting = LoadFitting(line.files.at(0), line.calibration);
  out << BlockListing(fitting.block);
}

}  // namespace varnholt::cli
