// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>

#include "cli/board_session.h"
#include "errors/command_failure.h"
#include "cli/commands.h"
#include "command/fitting_argument.h"
#include "command/testbox_sheet_command.h"
#include "cli/progress_bar.h"
#include "testbox/board_device.h"
#include "testbox/engine_device.h"
#include "testbox/jack_test_device.h"
#include "testbox/measurement_run.h"
#include "testbox/report_json.h"
#include "testbox/report_text.h"

namespace varnholt::cli {

namespace {

// The progress line waits this long, so a quick run shows none.
constexpr auto QuietStart = std::chrono::seconds(1);

// Index 0 is the left ear and index 1 the right. Each is switched off only by naming the other
// one: "left" gives {true, false}, "right" gives {false, true}, and "both" or no option gives
// {true, true}.
testbox::EarChoice ChosenEars(const Arguments& arguments) {
  const std::string ear = arguments.Choice("--ear", {"left", "right", "both"}).value_or("both");
  return {ear != "right", ear != "left"};
}

// The device and what it needs kept alive.
struct DeviceUnderTest {
  // Members are destroyed in reverse order, so the device goes before the connection it was built
  // on. Keep the board declared first. Moving the struct moves the pointers and leaves both
  // objects at their addresses.
  std::unique_ptr<board::client::BoardConnection> board;
  std::unique_ptr<testbox::Device> device;
};

// "LEFT[,RIGHT]" as the chosen ears' ports.
std::array<std::string, 2> EarPorts(const Arguments& arguments, std::string_view option, const testbox::EarChoice& ears) {
  const auto text = arguments.Text(option);
  if (!text || text->empty()) throw UsageError("the jack device needs " + std::string(option) + " PORT");
  // Splits at the first comma: "a:1,b:2" gives "a:1" and "b:2". Without a comma, substr(0, npos)
  // takes the whole text as the first port and the second stays empty.
  const auto comma = text->find(',');
  const std::string first = text->substr(0, comma), second = comma == std::string::npos ? "" : text->substr(comma + 1);
  for (const std::string& port : {first, second}) {
    // Refused here, before any device is made, so that the test box is not wired to itself.
    if (testbox::IsTestBoxPort(port)) throw UsageError(std::string(option) + " " + port + " is the test box's own port");
  }
  // With both ears the order decides, left first, and neither side may be empty: "a:1" and "a:1,"
  // are both refused.
  if (ears[0] && ears[1]) {
    if (first.empty() || second.empty()) {
      throw UsageError("--ear both needs two ports in " + std::string(option) + ": LEFT,RIGHT");
    }
    return {first, second};
  }
  if (!second.empty()) throw UsageError(std::string(option) + " takes one port for one ear");
  // A single port goes to the slot of the chosen ear and the other slot stays empty. With --ear
  // right, "a:1" becomes {"", "a:1"}.
  return ears[0] ? std::array<std::string, 2>{first, ""} : std::array<std::string, 2>{"", first};
}

// Drops the fraction, so a limit of 120.0 reads "120" in a message and not the "120.000000" that
// std::to_string makes of a double.
std::string DbText(double db) { return std::to_string(static_cast<int>(db)); }

// Checks the options that belong to the named device and builds it. The name has passed Choice in
// RunTestBox, so whatever is neither engine nor board is jack. Options of the wrong device are
// refused rather than ignored, since a user who gives --full-scale to the engine would otherwise
// trust levels it did not set.
DeviceUnderTest ChosenDevice(const std::string& name, const Arguments& arguments, const testbox::EarChoice& ears) {
  if (name != "jack") {
    for (const char* option : {"--jack-output", "--jack-input", "--full-scale", "--calibrate"}) {
      if (arguments.Has(option)) throw UsageError(std::string(option) + " is for the jack device");
    }
  }
  DeviceUnderTest chosen;
  if (name == "engine") {
    // The command spec allows zero files because board and jack can run without one, so the
    // engine's need for a fitting is enforced here.
    if (arguments.Positionals().empty()) throw UsageError("the engine device needs FILE.HAC");
    const fitting::Fitting fitting = LoadFittingArgument(arguments);
    chosen.device = std::make_unique<testbox::EngineDevice>(fitting.block, FittingLimits(arguments, fitting));
  } else if (name == "board") {
    // Stays empty when no file is given: the board is then measured with whatever it already
    // holds, and the device is told that no block was sent.
    std::optional<ParamBlock> programmed;
    if (!arguments.Positionals().empty()) {
      // As `varnholt program`: the whole block is built before the board is reached.
      const fitting::Fitting fitting = LoadFittingArgument(arguments);
      // The session lives only to the end of this block, so it is gone before the connection used
      // for measuring is opened below.
      BoardSession session;
      session.ProgramFitting(fitting.block, FittingLimits(arguments, fitting));
      programmed = fitting.block;
    }
    chosen.board = std::make_unique<board::client::BoardConnection>(ConnectToRunningBoard());
    chosen.device = std::make_unique<testbox::BoardDevice>(*chosen.board, programmed);
  } else {
    const testbox::JackPorts ports{EarPorts(arguments, "--jack-output", ears), EarPorts(arguments, "--jack-input", ears)};
    const auto fullScale = arguments.Number("--full-scale", "dB SPL");
    // The two sides are equal when both options are given or neither is, so this one test demands
    // exactly one source for the level scale.
    if (fullScale.has_value() == arguments.Has("--calibrate")) {
      throw UsageError("the jack device needs either --full-scale DB_SPL or --calibrate");
    }
    // Written as a negated "inside the range" so that NaN, for which both comparisons are false,
    // is refused too.
    if (fullScale && !(*fullScale >= testbox::LowestFullScaleDbSpl && *fullScale <= testbox::HighestFullScaleDbSpl)) {
      throw UsageError("--full-scale takes " + DbText(testbox::LowestFullScaleDbSpl) + " to " +
                       DbText(testbox::HighestFullScaleDbSpl) + " dB SPL, not '" + *arguments.Text("--full-scale") + "'");
    }
    // FILE.HAC only names the fitting on the sheet.
    if (arguments.Has("--calibration")) throw UsageError("--calibration is for the engine and board devices");
    try {
      // With --calibrate the 0.0 is a placeholder for the full-scale level until Calibrate runs, a
      // few lines further on and before the device is returned for measuring.
      chosen.device = std::make_unique<testbox::JackTestDevice>(ports, fullScale.value_or(0.0));
      if (!fullScale) {
        // Goes to standard error, as the calibration result does, because standard output carries
        // the report and may be piped as CSV or JSON.
        std::fprintf(stderr, "calibrating: hold the %.0f dB SPL, 1 kHz calibrator to the microphone\n",
                     testbox::CalibratorDbSpl);
        // The cast needs no check at run time: the pointer was filled with a JackTestDevice just
        // above. Calibrate is called through that type, while the struct holds a plain Device.
        static_cast<testbox::JackTestDevice&>(*chosen.device).Calibrate();
        std::fprintf(stderr, "calibrated: a full-scale sine is %.2f dB SPL\n", chosen.device->FullScaleDbSpl());
      }
    } catch (const std::runtime_error& error) {
      // Both making the device and calibrating it can end here. The text is kept and the type
      // changed to the command's own failure, as RunTestBox does for the measurement.
      throw CommandFailure(error.what());
    }
  }
  return chosen;
}

// The local time to the minute, for the report's date. With a four-digit year the text has 16
// characters, well inside the buffer.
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
  // Returns as soon as one measured ear has no failure, so a report with one good and one failed
  // ear is still printed. Ears left out by --ear hold no value and are skipped. When both fail,
  // the messages are joined as "left ear: ...; right ear: ...".
  std::string failures;
  for (std::size_t e = 0; e < 2; ++e) {
    if (!report.ears[e]) continue;
    if (report.ears[e]->failure.empty()) return;
    const std::string line = std::string(e == 0 ? "left" : "right") + " ear: " + report.ears[e]->failure;
    failures += failures.empty() ? line : "; " + line;
  }
  throw CommandFailure(failures);
}

// Runs one measurement from arguments to output. The sheet name, format, device name and ears are
// checked first, so a mistyped option is reported before a board is programmed or a calibrator
// recorded. The order after that matters as well: measure, insist on one usable ear, print the
// report, draw the sheet.
void RunTestBox(const Arguments& arguments, const SheetDrawer& drawSheet) {
  const auto sheet = arguments.Text("--output");
  if (sheet) CheckSheetName(*sheet);
  const std::string format = arguments.Choice("--format", {"text", "csv", "json"}).value_or("text");
  const std::string deviceName = arguments.Choice("--device", {"engine", "board", "jack"}).value_or("engine");
  const testbox::EarChoice ears = ChosenEars(arguments);
  const DeviceUnderTest chosen = ChosenDevice(deviceName, arguments, ears);
  testbox::Device& device = *chosen.device;

  // The signal is chosen for this device, so it can be made only after ChosenDevice. Its played
  // length goes into the report before the measurement starts.
  const testbox::TestSignal signal = testbox::SignalFor(device);
  testbox::TestReport report{.device = deviceName,
                             .fitting = arguments.Positional(0),
                             .date = LocalDate(),
                             .signalSeconds = testbox::PlayedSeconds(signal),
                             .ears = {}};
  {
    // The bar's scope ends before anything is printed, which keeps progress and report apart. It
    // is told whether standard error is a terminal.
    ProgressBar bar(stderr, isatty(fileno(stderr)) == 1, "measuring");
    const auto start = std::chrono::steady_clock::now();
    try {
      report.ears = testbox::MeasureDevice(device, signal, ears, [&](double fraction) {
        // Fractions reported during the first second are dropped, not queued; the first call after
        // it shows the progress reached by then.
        if (std::chrono::steady_clock::now() - start > QuietStart) bar.Show(fraction);
      });
    } catch (const std::runtime_error& error) {
      throw CommandFailure(error.what());
    }
  }
  // Must stay ahead of the printing and the drawing, so that a run without any result leaves no
  // half-useful report behind.
  RequireSomeEar(report);
  if (format == "csv") {
    std::cout << testbox::ReportCsv(report);
  } else if (format == "json") {
    std::cout << testbox::ReportJson(report);
  } else {
    std::cout << testbox::ReportText(report);
  }
  // Drawn in addition to the printed report and after it, so the figures are already written if
  // drawing throws.
  if (sheet) drawSheet(report, *sheet);
}

}  // namespace

// The drawer is passed in, so this code does not depend on how a sheet is drawn. It is moved into
// the run closure, which owns it for as long as the spec is kept. The ranges and frequencies in
// the description are plain text and have to be kept in step with the measurement by hand.
CommandSpec TestBoxCommand(SheetDrawer drawSheet) {
  return {
      .name = "testbox",
      .synopsis = "[FILE.HAC] [--device engine|board|jack] [--ear left|right|both]\n"
                  "    [--format text|csv|json] [-o SHEET.pdf|SHEET.png|SHEET.svg] [--calibration DB] [--no-limit]\n"
                  "    [--jack-output PORT[,PORT] --jack-input PORT[,PORT] --full-scale DB_SPL|--calibrate]",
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
          "Devices: engine (the board's engine programmed with FILE.HAC and its\n"
          "limits as `varnholt process` has them, run offline, faster than real\n"
          "time); board (the running board through its sound path, a played input\n"
          "file and a recording, programmed with FILE.HAC first as `varnholt\n"
          "program` does, limits included, or left as it is); jack (any\n"
          "device on a JACK server: the signal goes to --jack-output, the answer\n"
          "comes from --jack-input, one port per ear, left first, and levels follow\n"
          "--full-scale or a calibrator recorded first with --calibrate; FILE.HAC\n"
          "only names the fitting on the sheet). The board\n"
          "and jack devices take as long as the signal (printed on the sheet).\n",
      .options = {{"--device", "DEVICE", "engine (default), board or jack"},
                  {"--ear", "EAR", "left, right or both (default)"},
                  {"--format", "FORMAT", "text (default), csv or json"},
                  {"--output", "SHEET", "also draw the one-page sheet; .pdf, .png or .svg", "-o"},
                  CalibrationOption(),
                  NoLimitOption(),
                  {"--jack-output", "PORT", "jack: the port(s) the test signal goes to"},
                  {"--jack-input", "PORT", "jack: the port(s) the device's output comes from"},
                  {"--full-scale", "DB_SPL", "jack: dB SPL of a full-scale sine at the microphone"},
                  {"--calibrate", "", "jack: record a 94 dB SPL, 1 kHz calibrator first"}},
      .minArguments = 0,
      .maxArguments = 1,
      .run = [drawSheet = std::move(drawSheet)](const Arguments& arguments) { RunTestBox(arguments, drawSheet); },
  };
}

}  // namespace varnholt::cli
