// SPDX-License-Identifier: GPL-3.0-or-later
#include "command/verify_command.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "command/fitting_argument.h"
#include "errors/command_failure.h"
#include "errors/operation_error.h"
#include "files/output_name.h"
#include "fitting/audiogram.h"
#include "fitting/speech_check.h"
#include "fitting/verify_json.h"

namespace varnholt::cli {

namespace {

constexpr double LowestSpeechDbSpl = 20.0, HighestSpeechDbSpl = 120.0;
constexpr std::size_t MaxSpeechLevels = 8;

std::vector<double> SpeechLevels(const Arguments& arguments) {
  const std::optional<std::string> text = arguments.Text("--levels");
  if (!text) return {fitting::SpeechLevelsDbSpl.begin(), fitting::SpeechLevelsDbSpl.end()};
  std::vector<double> levels;
  std::string_view rest = *text;
  for (;;) {
    const std::string_view item = rest.substr(0, rest.find(','));
    double level = 0.0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), level);
    if (item.empty() || error != std::errc() || end != item.data() + item.size() || !std::isfinite(level) ||
        level < LowestSpeechDbSpl || level > HighestSpeechDbSpl) {
      throw UsageError("--levels takes speech levels of 20 to 120 dB SPL separated by commas, not '" + *text + "'");
    }
    levels.push_back(level);
    if (item.size() == rest.size()) break;
    rest.remove_prefix(item.size() + 1);
  }
  if (levels.size() > MaxSpeechLevels) throw UsageError("--levels takes at most 8 levels");
  return levels;
}

// text, csv or json; --csv is csv.
std::string FormatOf(const Arguments& arguments) {
  const std::optional<std::string> format = arguments.Choice("--format", {"text", "csv", "json"});
  if (arguments.Has("--csv") && format.value_or("csv") != "csv") {
    throw UsageError("--csv and --format " + *format + " ask for different formats");
  }
  return arguments.Has("--csv") ? "csv" : format.value_or("text");
}

fitting::Rule RuleOf(const Arguments& arguments) {
  return *fitting::RuleNamed(arguments.Choice("--rule", {"fig6", "nal-r"}).value_or("fig6"));
}

}  // namespace

CommandSpec VerifyCommand(std::function<void(const Arguments&)> draw) {
  return {
      .name = "verify",
      .synopsis = "FILE.HAC [--audiogram A.csv [--rule fig6|nal-r]]\n"
                  "    [--levels 55,65,75] [-o OUT.png|OUT.svg] [--format text|csv|json]\n"
                  "    [--calibration DB] [--no-limit]",
      .summary = "check a fitting with speech-shaped noise",
      .description =
          "Runs the board's speech-shaped noise at each overall level (dB SPL)\n"
          "through the board's engine programmed with FILE.HAC (its Max Output\n"
          "rows as the band limits, unless --no-limit), lets attack and release\n"
          "settle, measures for at least 10 s, and prints per ear and band\n"
          "the long-term band input level, output level and gain. With an\n"
          "audiogram it adds the rule's target gain at the measured band input\n"
          "level (G40, G65 and G95 joined by straight lines, flat below 40 and\n"
          "above 95 dB SPL) and the difference. Per ear and level it gives the\n"
          "SII (ANSI S3.5-1997, one-third octave bands, average speech, no noise)\n"
          "of the speech without the fitting (the input levels, free field) and\n"
          "with it (the output levels at the eardrum less the standard's\n"
          "free-field-to-eardrum transfer), against the audiogram's thresholds or\n"
          "0 dB HL; each 750 Hz band's power is spread evenly over its width to\n"
          "make one-third octave levels. With -o it also draws the band levels\n"
          "against frequency, one chart per ear, targets as markers, SII in the\n"
          "chart's title.\n",
      .options = {{"--audiogram", "A.csv", "thresholds to compare against (as for fit)"},
                  {"--rule", "RULE", "fig6 (default) or nal-r, with --audiogram"},
                  {"--levels", "L,L,...", "speech levels in dB SPL (default 55,65,75)"},
                  {"--output", "OUT", "also draw the picture; .png or .svg", "-o"},
                  {"--format", "FORMAT", "text (the default), csv or json"},
                  {"--csv", "", "the same as --format csv"},
                  CalibrationOption(),
                  NoLimitOption()},
      .minArguments = 1,
      .maxArguments = 1,
      .run =
          [draw = std::move(draw)](const Arguments& arguments) {
            CheckVerifyArguments(arguments);
            if (arguments.Has("--output")) {
              draw(arguments);
            } else {
              PrintVerifyReport(MeasureForVerify(arguments), arguments, std::cout);
            }
          },
  };
}

void CheckVerifyArguments(const Arguments& arguments) {
  SpeechLevels(arguments);
  RuleOf(arguments);
  FormatOf(arguments);
  if (arguments.Has("--rule") && !arguments.Has("--audiogram")) throw UsageError("--rule needs --audiogram");
  if (const std::optional<std::string> output = arguments.Text("--output")) {
    // Standard output carries the table.
    RequireOutputName("the picture's file name", *output, {.endings = {".svg", ".png"}});
  }
}

fitting::VerifyReport MeasureForVerify(const Arguments& arguments) {
  const std::filesystem::path file = arguments.Positional(0);
  const fitting::Fitting loaded = LoadFittingArgument(arguments);
  fitting::VerifyReport report;
  report.fittingName = file.filename().string();
  if (const std::optional<std::string> audiogram = arguments.Text("--audiogram")) {
    try {
      report.audiogram = fitting::ReadAudiogramFile(*audiogram);
      report.targets = fitting::Prescribe(RuleOf(arguments), *report.audiogram);
    } catch (const fitting::AudiogramError& error) {
      throw BadInput(error.what());
    } catch (const OperationError& error) {
      throw CommandFailure(error.what());
    }
  }
  report.results = fitting::CheckWithSpeech(loaded.block, SpeechLevels(arguments), FittingLimits(arguments, loaded));
  return report;
}

void PrintVerifyReport(const fitting::VerifyReport& report, const Arguments& arguments, std::ostream& out) {
  const std::string format = FormatOf(arguments);
  if (format == "csv") {
    fitting::PrintVerifyCsv(report, out);
  } else if (format == "json") {
    fitting::PrintVerifyJson(report, out);
  } else {
    fitting::PrintVerifyTables(report, out);
  }
}

}  // namespace varnholt::cli
