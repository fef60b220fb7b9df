// SPDX-License-Identifier: GPL-3.0-or-later
#include "command/monitor_command.h"

#include <cmath>
#include <string>

#include "files/output_name.h"

namespace varnholt::cli {

namespace {

constexpr double DefaultScreenshotDelaySeconds = 2.0;
constexpr double LongestScreenshotDelaySeconds = 3600.0;

}  // namespace

MonitorOptions ReadMonitorOptions(const Arguments& arguments) {
  MonitorOptions options;
  const auto after = arguments.Number("--after", "seconds");
  if (const auto screenshot = arguments.Text("--screenshot")) {
    RequireOutputName("the screenshot's file name", *screenshot, {.endings = {".png"}});
    options.screenshot = *screenshot;
  } else if (after) {
    throw UsageError("--after goes with --screenshot");
  }
  if (after && (*after < 0.0 || *after > LongestScreenshotDelaySeconds)) {
    throw UsageError("--after takes 0 to 3600 seconds");
  }
  options.afterSeconds = after.value_or(DefaultScreenshotDelaySeconds);
  return options;
}

CommandSpec MonitorCommand(std::function<void(const MonitorOptions&)> show) {
  return {
      .name = "monitor",
      .synopsis = "[--screenshot FILE.png [--after SECONDS]]",
      .summary = "watch the running board live",
      .description =
          "Opens a window on the running board (it never loads or resets it): per ear,\n"
          "the input level, gain and output level of each of the 16 bands, 20 times a\n"
          "second, and the chosen band's input/output curve as programmed with its\n"
          "live operating point; the mute, 0 dB and programmed state and the board's\n"
          "program file. Pause freezes the picture. When the board goes away the window\n"
          "says so and picks it up again when it is back.\n"
          "With --screenshot the window is drawn into FILE.png after SECONDS (2 unless\n"
          "given) and the program ends; without a display it draws offscreen.\n",
      .options = {{"--screenshot", "FILE.png", "write a picture of the window and end"},
                  {"--after", "SECONDS", "how long to watch before the picture (default 2)"}},
      .minArguments = 0,
      .maxArguments = 0,
      .run = [show = std::move(show)](const Arguments& arguments) { show(ReadMonitorOptions(arguments)); },
  };
}

}  // namespace varnholt::cli
