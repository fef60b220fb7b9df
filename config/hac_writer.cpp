// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/hac_writer.h"

#include "config/ascii_text.h"
#include "text/ansi_code_page.h"

namespace varnholt {
namespace {

void WriteLine(std::ostream& out, const std::string& text) {
  if (IsAscii(text)) {
    out << text;
  } else {
    out << Utf8ToAnsi(text);
  }
  out << "\r\n";
}

}  // namespace

void WriteConfiguration(std::ostream& out, const Configuration& configuration) {
  for (const auto& cell : configuration.cells) WriteLine(out, cell);
  WriteLine(out, configuration.attack);
  WriteLine(out, configuration.release);
  WriteLine(out, configuration.kneeCalibration);
}

}  // namespace varnholt
