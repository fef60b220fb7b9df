// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/verify_report.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "cli/command_failure.h"
#include "cli/fitting_argument.h"
#include "cli/output_name.h"
#include "errors/operation_error.h"
#include "fitting/audiogram.h"
#include "tables/table_layout.h"

namespace varnholt::cli {

namespace {


// The messages in SpeechLevels spell out 20, 120 and 8 as text, so a change to these limits must
// be made there too.
constexpr double LowestSpeechDbSpl = 20.0, HighestSpeechDbSpl = 120.0;
constexpr std::size_t MaxSpeechLevels = 8;
constexpr double DefaultSpeechLevels[] = {55.0, 65.0, 75.0};

// Parses the comma list from left to right, keeping order and duplicates, so "65,55" reports 65
// first. Without the option the three default levels are used.
std::vector<double> SpeechLevels(const Arguments& arguments) {
  const std::optional<std::string> text = arguments.Text("--levels");
  if (!text) return {std::begin(DefaultSpeechLevels), std::end(DefaultSpeechLevels)};
  std::vector<double> levels;
  std::string_view rest = *text;
  for (;;) {
    const std::string_view item = rest.substr(0, rest.find(','));
    double level = 0.0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), level);
    // The number must fill the whole item, so "65dB" and " 65" are refused. The finite test is
    // needed for "nan", which from_chars accepts and which would pass both range comparisons.
    if (item.empty() || error != std::errc() || end != item.data() + item.size() || !std::isfinite(level) ||
        level < LowestSpeechDbSpl || level > HighestSpeechDbSpl) {
      throw UsageError("--levels takes speech levels of 20 to 120 dB SPL separated by commas, not '" + *text + "'");
    }
    levels.push_back(level);
    // An item as long as the rest means no comma was left. For "55," the item is shorter, the rest
    // becomes empty, and the next round refuses the empty item.
    if (item.size() == rest.size()) break;
    rest.remove_prefix(item.size() + 1);
  }
  if (levels.size() > MaxSpeechLevels) throw UsageError("--levels takes at most 8 levels");
  return levels;
}

// Choice lets through just these two names, and the dereference relies on RuleNamed knowing both.
fitting::Rule RuleOf(const Arguments& arguments) {
  return *fitting::RuleNamed(arguments.Choice("--rule", {"fig6", "nal-r"}).value_or("fig6"));
}

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// %g drops trailing zeros, so 65.0 reads "65" and 62.5 stays "62.5".
std::string LevelName(double level) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", level);
  return text;
}

// One row per ear, band and speech level, with the level changing fastest. Sixteen bands and three
// levels make 96 rows. The last field is left empty without targets, so the column count stays the
// same.
void PrintCsv(const VerifyReport& report, std::ostream& out) {
  out << "ear,band,frequency_hz,speech_db_spl,input_db_spl,output_db_spl,gain_db,target_gain_db\n";
  for (Ear side : {Ear::Left, Ear::Right}) {
    const int ear = side == Ear::Left ? 0 : 1;
    for (int band = 1; band <= BandCount; ++band) {
      for (const fitting::SpeechLevelResult& result : report.results) {
        const fitting::BandLevels& levels = result.bands[ear][band - 1];
        const std::optional<double> target = TargetGain(report, side, band, levels.inputDbSpl);
        out << (ear == 0 ? "left," : "right,") << band << ',' << BandFrequency(band, SampleRate) << ','
            << LevelName(result.speechDbSpl) << ',' << Fixed(levels.inputDbSpl, 2) << ','
            << Fixed(levels.outputDbSpl, 2) << ',' << Fixed(levels.GainDb(), 2) << ','
            << (target ? Fixed(*target, 2) : "") << '\n';
      }
    }
  }
}

void PrintTables(const VerifyReport& report, std::ostream& out) {
  const bool targets = report.targets.has_value();
  const int columns = targets ? 5 : 3;
  // Every figure takes 7 characters: 21 per level, or 35 with target and diff. The two-space gap
  // before a group is not counted.
  const std::size_t groupWidth = 7 * columns;
  for (Ear side : {Ear::Left, Ear::Right}) {
    const int ear = side == Ear::Left ? 0 : 1;
    out << (ear == 0 ? "Left" : "Right") << " ear, " << report.fittingName << ", speech-shaped noise";
    if (targets) out << ", targets by " << fitting::RuleTitle(report.targets->rule);
    out << '\n';
    // Twelve spaces match both "band freq_Hz" and the "%4d %7d" that starts each row; the three
    // must change together.
    std::string levelsLine(12, ' ');
    std::string namesLine = "band freq_Hz";
    for (const fitting::SpeechLevelResult& result : report.results) {
      const std::string title = LevelName(result.speechDbSpl) + " dB SPL";
      // Two characters go to the spaces around the title. "100 dB SPL" in a group of 21 leaves 9
      // dashes, 4 before and 5 after.
      const std::size_t dashes = groupWidth - title.size() - 2;
      levelsLine.append("  ").append(dashes / 2, '-').append(" ").append(title).append(" ");
      levelsLine.append(dashes - dashes / 2, '-');
      namesLine += targets ? "       in    out   gain target   diff" : "       in    out   gain";
    }
    out << levelsLine << '\n' << namesLine << '\n';
    for (int band = 1; band <= BandCount; ++band) {
      char head[32];
      std::snprintf(head, sizeof head, "%4d %7d", band, BandFrequency(band, SampleRate));
      out << head;
      for (const fitting::SpeechLevelResult& result : report.results) {
        const fitting::BandLevels& levels = result.bands[ear][band - 1];
        char cells[96];
        std::snprintf(cells, sizeof cells, "  %7.1f%7.1f%7.1f", levels.inputDbSpl, levels.outputDbSpl,
                      levels.GainDb());
        out << cells;
        // Empty for every band when there is no audiogram, which agrees with the shorter heading
        // chosen above.
        if (const std::optional<double> target = TargetGain(report, side, band, levels.inputDbSpl)) {
          std::snprintf(cells, sizeof cells, "%7.1f%7.1f", *target, levels.GainDb() - *target);
          out << cells;
        }
      }
      out << '\n';
    }
    out << '\n';
  }
  out << "Long-term band levels in dB SPL on the board's scale; gain = out - in";
  if (targets) out << ";\ntarget: the rule's gain at the measured band input level; diff = gain - target";
  out << ".\n";
}

}  // namespace

// The parsed levels and rule are thrown away; the calls are made for the UsageError they may
// throw. MeasureForVerify parses the same text again with the same functions.
void CheckVerifyArguments(const Arguments& arguments) {
  SpeechLevels(arguments);
  RuleOf(arguments);
  if (arguments.Has("--rule") && !arguments.Has("--audiogram")) throw UsageError("--rule needs --audiogram");
  if (const std::optional<std::string> output = arguments.Text("--output")) {
    // Standard output carries the table.
    RequireOutputName("the picture's file name", *output, {.endings = {".svg", ".png"}});
  }
}

VerifyReport MeasureForVerify(const Arguments& arguments) {
  const std::filesystem::path file = arguments.Positional(0);
  const Fitting loaded = LoadFittingArgument(arguments);
  VerifyReport report;
  report.fittingName = file.filename().string();
  if (const std::optional<std::string> audiogram = arguments.Text("--audiogram")) {
    // The two failures are kept apart: content that cannot be used as an audiogram is bad input,
    // while a failed operation is a command failure.
    try {
      report.targets = fitting::Prescribe(RuleOf(arguments), fitting::ReadAudiogramFile(*audiogram));
    } catch (const fitting::AudiogramError& error) {
      throw BadInput(error.what());
    } catch (const OperationError& error) {
      throw CommandFailure(error.what());
    }
  }
  report.results = fitting::CheckWithSpeech(loaded.block, SpeechLevels(arguments));
  return report;
}

void PrintVerifyReport(const VerifyReport& report, const Arguments& arguments, std::ostream& out) {
  if (arguments.Has("--csv")) {
    PrintCsv(report, out);
  } else {
    PrintTables(report, out);
  }
}

// Bands count from 1 and the arrays from 0. The target is taken at the level measured in the band,
// not at the overall speech level, so it differs from band to band.
std::optional<double> TargetGain(const VerifyReport& report, Ear side, int band, double inputDbSpl) {
  if (!report.targets) return std::nullopt;
  return fitting::TargetGainAt(report.targets->Of(side)[band - 1].targets, inputDbSpl);
}

}  // namespace varnholt::cli
