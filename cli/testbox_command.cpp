// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <iostream>
#include <memory>

#include "cli/command_failure.h"
#include "cli/commands.h"
#include "cli/fitting_argument.h"
#include "cli/output_name.h"
#include "cli/progress_bar.h"
#include "testbox/engine_device.h"
#include "testbox/report_json.h"
#include "testbox/report_text.h"
#include "testbox/test_run.h"

namespace varnholt::cli {

namespace {

// The progress line waits this long, so a quick run shows none.
constexpr auto QuietStart = std::chrono::seconds(1);

testbox::EarChoice ChosenEars(const Arguments& arguments) {
  const std::string ear = arguments.Choice("--ear", {"left", "right", "both"}).value_or("both");
  return {ear != "right", ear != "left"};
}

std::unique_ptr<testbox::Device> ChosenDevice(const Arguments& arguments) {
  if (arguments.Positionals().empty()) throw UsageError("the engine device needs FILE.HAC");
  return std::make_unique<testbox::EngineDevice>(LoadFittingArgument(arguments).block);
}

std::string LocalDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// Every ear measured failed: one line, status 1, nothing written.
void RequireSomeEar(const testbox::TestReport& report) {
  std::string failures;
  for (std::size_t e = 0; e < 2; ++e) {
    if (!report.ears[e]) continue;
    if (report.ears[e]->failure.empty()) return;
    const std::string line = std::string(e == 0 ? "left" : "right") + " ear: " + report.ears[e]->failure;
    failures += failures.empty() ? line : "; " + line;
  }
  throw CommandFailure(failures);
}

void RunTestBox(const Arguments& arguments) {
  const std::string format = arguments.Choice("--format", {"text", "csv", "json"}).value_or("text");
  const std::string deviceName = arguments.Choice("--device", {"engine"}).value_or("engine");
  const testbox::EarChoice ears = ChosenEars(arguments);
  const std::unique_ptr<testbox::Device> device = ChosenDevice(arguments);

  testbox::TestReport report{.device = deviceName,
                             .fitting = arguments.Positional(0),
                             .date = LocalDate(),
                             .signalSeconds = testbox::PlayedSeconds(*device),
                             .ears = {}};
  {
    ProgressBar bar(stderr, isatty(fileno(stderr)) == 1);
    const auto start = std::chrono::steady_clock::now();
    report.ears = testbox::MeasureDevice(*device, ears, [&](double fraction) {
      if (std::chrono::steady_clock::now() - start > QuietStart) bar.Show(fraction);
    });
  }
  RequireSomeEar(report);
  if (format == "csv") {
    std::cout << testbox::ReportCsv(report);
  } else if (format == "json") {
    std::cout << testbox::ReportJson(report);
  } else {
    std::cout << testbox::ReportText(report);
  }
}

}  // namespace

CommandSpec TestBoxCommand() {
  return {
      .name = "testbox",
      .synopsis = "[FILE.HAC] [--device engine] [--ear left|right|both]\n"
                  "    [--format text|csv|json] [--calibration DB]",
      .summary = "measure a fitting as a hearing-aid test box does",
      .description =
          "Plays the standard test signals of a hearing-aid test box into a device\n"
          "and measures only what comes back: the OSPL90 curve (90 dB SPL tones,\n"
          "200 to 8000 Hz in twelfth-octave steps) with its maximum and HFA value,\n"
          "the HFA full-on gain (50 dB SPL), the response and reference test gain\n"
          "at 60 dB SPL, input-output curves at 500, 1000, 2000 and 4000 Hz\n"
          "(50 to 90 dB SPL), attack and release at 2000 Hz (55, 90, 55 dB SPL),\n"
          "harmonic distortion at 500 and 800 Hz (70 dB SPL) and 1600 Hz\n"
          "(65 dB SPL), and the equivalent input noise. HFA is the average of the\n"
          "values at 1000, 1600 and 2500 Hz. A figure that cannot be measured\n"
          "(a tone that did not settle, noise below the measurement floor) says\n"
          "why instead of giving a number.\n"
          "The engine device is the board's engine programmed with FILE.HAC,\n"
          "run offline, faster than real time.\n",
      .options = {{"--device", "DEVICE", "engine (default)"},
                  {"--ear", "EAR", "left, right or both (default)"},
                  {"--format", "FORMAT", "text (default), csv or json"},
                  CalibrationOption()},
      .minArguments = 0,
      .maxArguments = 1,
      .run = RunTestBox,
  };
}

}  // namespace varnholt::cli
