// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/verify_json.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "tables/table_layout.h"

namespace varnholt::fitting {

namespace {

using json = nlohmann::ordered_json;  // keys in the order written

// A level: null for silence.
json Level(double db) { return std::isfinite(db) ? json(db) : json(nullptr); }

json Bands(const VerifyReport& report, Ear side, const SpeechLevelResult& result) {
  json bands = json::array();
  for (int band = 1; band <= BandCount; ++band) {
    const BandLevels& levels = result.bands[EarIndex(side)][band - 1];
    const std::optional<double> target = TargetGain(report, side, band, levels.inputDbSpl);
    bands.push_back({{"band", band},
                     {"frequency_hz", BandFrequency(band, SampleRate)},
                     {"input_db_spl", Level(levels.inputDbSpl)},
                     {"output_db_spl", Level(levels.outputDbSpl)},
                     {"gain_db", Level(levels.GainDb())},
                     {"target_gain_db", target ? json(*target) : json(nullptr)}});
  }
  return bands;
}

}  // namespace

void PrintVerifyJson(const VerifyReport& report, std::ostream& out) {
  json ears = json::array();
  for (Ear side : BothEars) {
    json levels = json::array();
    for (const SpeechLevelResult& result : report.results) {
      const SpeechAudibility audibility = AudibilityOf(report, side, result);
      levels.push_back({{"speech_db_spl", result.speechDbSpl},
                        {"sii_unaided", audibility.unaided},
                        {"sii_aided", audibility.aided},
                        {"bands", Bands(report, side, result)}});
    }
    ears.push_back({{"ear", side == Ear::Left ? "left" : "right"}, {"levels", levels}});
  }
  const json document = {{"fitting", report.fittingName},
                         {"rule", report.targets ? json(RuleTitle(report.targets->rule)) : json(nullptr)},
                         {"thresholds", report.audiogram ? "audiogram" : "0 dB HL"},
                         {"ears", ears}};
  out << document.dump(2) << '\n';
}

}  // namespace varnholt::fitting
