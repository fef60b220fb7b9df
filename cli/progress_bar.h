// SPDX-License-Identifier: GPL-3.0-or-later
// A one-line progress bar on a terminal, redrawn in place.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

namespace varnholt::cli {

class ProgressBar {
 public:
  // Draws nothing unless `shown`; `label` names what runs ("measuring").
  ProgressBar(std::FILE* terminal, bool shown, std::string label = "processing")
      : terminal_(terminal), shown_(shown), label_(std::move(label)) {}
  // Ends the line when anything was drawn.
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // fraction 0..1; redraws only when the whole percentage changes.
  void Show(double fraction);

 private:
  std::FILE* terminal_;
  bool shown_;
  std::string label_;
  int lastPercent_ = -1;
};

// Whether a file of that length is worth a bar on that stream: a terminal and
// more than a few seconds of sound.
bool WantsProgressBar(std::FILE* stream, double seconds);

}  // namespace varnholt::cli
