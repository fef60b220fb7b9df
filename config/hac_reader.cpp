// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/hac_reader.h"

#include "config/hac_line_reader.h"

namespace varnholt {

Configuration ReadConfiguration(std::istream& in) {
  HacLineReader reader(in.rdbuf());
  Configuration configuration;
  for (auto& cell : configuration.cells) cell = reader.NextLine();
  configuration.attack = reader.NextLine();
  configuration.release = reader.NextLine();
  configuration.kneeCalibration = reader.NextLine();
  return configuration;
}

}  // namespace varnholt
