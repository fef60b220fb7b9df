// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/hac_file.h"

#include <istream>
#include <sstream>

#include "config/hac_reader.h"
#include "config/hac_writer.h"
#include "config/input_file_buffer.h"
#include "files/replacement_file.h"

namespace varnholt {

void SaveConfigurationFile(const std::filesystem::path& path, const Configuration& configuration) {
  std::ostringstream text;
  WriteConfiguration(text, configuration);
  ReplaceFileContents(path, text.view());
}

Configuration LoadConfigurationFile(const std::filesystem::path& path) {
  InputFileBuffer file(path);
  std::istream in(&file);
  return ReadConfiguration(in);
}

}  // namespace varnholt
