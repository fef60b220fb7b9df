// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/verify_report.h"

#include <cstdio>

#include "board/engine/compressor_engine.h"
#include "tables/table_layout.h"

namespace varnholt::fitting {

namespace {

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string LevelName(double level) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", level);
  return text;
}

}  // namespace

void PrintVerifyCsv(const VerifyReport& report, std::ostream& out) {
  out << "ear,band,frequency_hz,speech_db_spl,input_db_spl,output_db_spl,gain_db,target_gain_db,"
         "sii_unaided,sii_aided\n";
  for (Ear side : {Ear::Left, Ear::Right}) {
    const int ear = side == Ear::Left ? 0 : 1;
    std::vector<SpeechAudibility> audibility;
    for (const SpeechLevelResult& result : report.results) audibility.push_back(AudibilityOf(report, side, result));
    for (int band = 1; band <= BandCount; ++band) {
      for (std::size_t level = 0; level < report.results.size(); ++level) {
        const SpeechLevelResult& result = report.results[level];
        const BandLevels& levels = result.bands[ear][band - 1];
        const std::optional<double> target = TargetGain(report, side, band, levels.inputDbSpl);
        out << (ear == 0 ? "left," : "right,") << band << ',' << BandFrequency(band, SampleRate) << ','
            << LevelName(result.speechDbSpl) << ',' << Fixed(levels.inputDbSpl, 2) << ','
            << Fixed(levels.outputDbSpl, 2) << ',' << Fixed(levels.GainDb(), 2) << ','
            << (target ? Fixed(*target, 2) : "") << ',' << Fixed(audibility[level].unaided, 4) << ','
            << Fixed(audibility[level].aided, 4) << '\n';
      }
    }
  }
}

void PrintVerifyTables(const VerifyReport& report, std::ostream& out) {
  const bool targets = report.targets.has_value();
  const int columns = targets ? 5 : 3;
  const std::size_t groupWidth = 7 * columns;
  for (Ear side : {Ear::Left, Ear::Right}) {
    const int ear = side == Ear::Left ? 0 : 1;
    out << (ear == 0 ? "Left" : "Right") << " ear, " << report.fittingName << ", speech-shaped noise";
    if (targets) out << ", targets by " << RuleTitle(report.targets->rule);
    out << '\n';
    std::string levelsLine(12, ' ');
    std::string namesLine = "band freq_Hz";
    for (const SpeechLevelResult& result : report.results) {
      const std::string title = LevelName(result.speechDbSpl) + " dB SPL";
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
      for (const SpeechLevelResult& result : report.results) {
        const BandLevels& levels = result.bands[ear][band - 1];
        char cells[96];
        std::snprintf(cells, sizeof cells, "  %7.1f%7.1f%7.1f", levels.inputDbSpl, levels.outputDbSpl,
                      levels.GainDb());
        out << cells;
        if (const std::optional<double> target = TargetGain(report, side, band, levels.inputDbSpl)) {
          std::snprintf(cells, sizeof cells, "%7.1f%7.1f", *target, levels.GainDb() - *target);
          out << cells;
        }
      }
      out << '\n';
    }
    out << "SII unaided/aided";
    for (const SpeechLevelResult& result : report.results) {
      const SpeechAudibility audibility = AudibilityOf(report, side, result);
      out << "  " << LevelName(result.speechDbSpl) << " dB SPL: " << Fixed(audibility.unaided, 3) << '/'
          << Fixed(audibility.aided, 3);
    }
    out << "\n\n";
  }
  out << "Long-term band levels in dB SPL on the board's scale; gain = out - in";
  if (targets) out << ";\ntarget: the rule's gain at the measured band input level; diff = gain - target";
  out << ";\nSII (ANSI S3.5, one-third octave bands, average speech) of the speech without\n"
      << "and with the fitting, against " << (report.audiogram ? "the audiogram's thresholds" : "0 dB HL") << ".\n";
}

std::optional<double> TargetGain(const VerifyReport& report, Ear side, int band, double inputDbSpl) {
  if (!report.targets) return std::nullopt;
  return TargetGainAt(report.targets->Of(side)[band - 1].targets, inputDbSpl);
}

SpeechAudibility AudibilityOf(const VerifyReport& report, Ear side, const SpeechLevelResult& result) {
  const std::vector<double> thresholds = ThirdOctaveThresholds(report.audiogram ? report.audiogram->Of(side)
                                                                                : EarThresholds{});
  return AudibilityOf(result.bands[EarIndex(side)], thresholds);
}

}  // namespace varnholt::fitting
