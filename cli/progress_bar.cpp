// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <string>

namespace varnholt::cli {

namespace {

constexpr int BarWidth = 40;
constexpr double ShortestBarredSeconds = 5.0;

}  // namespace

bool WantsProgressBar(std::FILE* stream, double seconds) {
  return seconds > ShortestBarredSeconds && isatty(fileno(stream)) == 1;
}

void ProgressBar::Show(double fraction) {
  if (!shown_) return;
  const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0);
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  const int filled = percent * BarWidth / 100;
  const std::string bar = std::string(filled, '#') + std::string(BarWidth - filled, '.');
  std::fprintf(terminal_, "\r%s [%s] %3d%%", label_.c_str(), bar.c_str(), percent);
  std::fflush(terminal_);
}

ProgressBar::~ProgressBar() {
  if (lastPercent_ >= 0) std::fputc('\n', terminal_);
}

}  // namespace varnholt::cli
