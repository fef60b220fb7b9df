// SPDX-License-Identifier: GPL-3.0-or-later
// The progress line: what runs by name, the bar redrawn in place, the line
// ended when the bar goes, and nothing at all when not shown.
#include "cli/progress_bar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace varnholt::cli::test {
namespace {

// What a bar wrote into a memory stream by the time it went.
template <typename Draw>
std::string Drawn(bool shown, const Draw& draw) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  {
    ProgressBar bar(stream, shown, "measuring");
    draw(bar);
  }
  std::fclose(stream);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

TEST(ProgressBar, NamesWhatRunsAndRedrawsOnlyNewPercentages) {
  const std::string drawn = Drawn(true, [](ProgressBar& bar) {
    bar.Show(0.5);
    bar.Show(0.501);
    bar.Show(1.2);
  });
  EXPECT_EQ(drawn, "\rmeasuring [" + std::string(20, '#') + std::string(20, '.') + "]  50%" +
                       "\rmeasuring [" + std::string(40, '#') + "] 100%\n");
  EXPECT_EQ(Drawn(false, [](ProgressBar& bar) { bar.Show(0.5); }), "");
}

}  // namespace
}  // namespace varnholt::cli::test
