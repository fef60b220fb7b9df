// SPDX-License-Identifier: GPL-3.0-or-later
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "testbox/report_json.h"

namespace varnholt::testbox {

namespace {

using json = nlohmann::ordered_json;  // keys in the order written

std::string Key(double frequency) { return std::to_string(static_cast<int>(frequency)); }

// The ear's single figures by their JSON names (their notes go by the same).
template <typename Sheet>
auto NamedFigures(Sheet& ear) {
  return std::array{std::pair{"hfa_ospl90_db", &ear.hfaOspl90}, std::pair{"max_ospl90_db", &ear.maxOspl90},
                    std::pair{"hfa_fog_db", &ear.hfaFullOnGain}, std::pair{"reference_test_gain_db", &ear.referenceTestGain},
                    std::pair{"attack_ms", &ear.attackMs}, std::pair{"release_ms", &ear.releaseMs},
                    std::pair{"ein_db_spl", &ear.equivalentInputNoise}};
}

json Value(const Figure& figure) { return figure.value ? json(*figure.value) : json(nullptr); }

json Curve(const std::vector<CurvePoint>& curve, const char* x, const char* y, bool gain) {
  json points = json::array();
  for (const auto& p : curve) {
    points.push_back({{x, gain ? p.frequencyHz : p.inputDbSpl}, {y, Value(gain ? GainOf(p) : p.outputDbSpl)}});
  }
  return points;
}

json EarJson(const EarSheet& ear, bool picture) {
  if (!ear.failure.empty() && !picture) return nullptr;
  json out;
  // In the order people read them: the four summary figures, the curves,
  // the times, distortion, noise.
  const auto named = NamedFigures(ear);
  const auto put = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) out[named[i].first] = Value(*named[i].second);
  };
  put(0, 4);
  out["ospl90"] = json::array();
  for (const auto& p : ear.ospl90) out["ospl90"].push_back({{"frequency_hz", p.frequencyHz}, {"db_spl", Value(p.outputDbSpl)}});
  out["response_60"] = Curve(ear.response60, "frequency_hz", "gain_db", true);
  out["io"] = json::object();
  for (std::size_t i = 0; i < IoFrequencies.size(); ++i) {
    out["io"][Key(IoFrequencies[i])] = Curve(ear.io[i], "input_db_spl", "output_db_spl", false);
  }
  put(4, 6);
  out["thd_percent"] = json::object();
  for (std::size_t i = 0; i < DistortionPoints.size(); ++i) {
    out["thd_percent"][Key(DistortionPoints[i].frequencyHz)] = Value(ear.thdPercent[i]);
  }
  put(6, named.size());
  if (picture) {
    out["failure"] = ear.failure;
    out["notes"] = json::object();
    for (const auto& [name, figure] : NamedFigures(ear)) out["notes"][name] = figure->note;
    for (std::size_t i = 0; i < DistortionPoints.size(); ++i) {
      out["notes"]["thd_" + Key(DistortionPoints[i].frequencyHz)] = ear.thdPercent[i].note;
    }
    out["envelope"] = {{"step_up_ms", ear.envelope.stepUpMs},
                       {"step_down_ms", ear.envelope.stepDownMs},
                       {"interval_ms", ear.envelope.intervalMs},
                       {"db_spl", ear.envelope.dbSpl}};
  }
  return out;
}

Figure FigureFrom(const json& value, const json& note) {
  return value.is_null() ? Figure::Missing(note.get<std::string>()) : Figure::Of(value.get<double>());
}

EarSheet EarFrom(const json& in) {
  EarSheet ear;
  ear.failure = in.at("failure").get<std::string>();
  for (const auto& [name, figure] : NamedFigures(ear)) *figure = FigureFrom(in.at(name), in.at("notes").at(name));
  const Figure unsettled = Figure::Missing("did not settle");
  for (const auto& p : in.at("ospl90")) {
    ear.ospl90.push_back({p.at("frequency_hz"), Ospl90InputDbSpl, FigureFrom(p.at("db_spl"), unsettled.note)});
  }
  for (const auto& p : in.at("response_60")) {
    const Figure gain = FigureFrom(p.at("gain_db"), unsettled.note);
    ear.response60.push_back({p.at("frequency_hz"), ResponseInputDbSpl,
                              gain.value ? Figure::Of(*gain.value + ResponseInputDbSpl) : gain});
  }
  for (std::size_t i = 0; i < IoFrequencies.size(); ++i) {
    for (const auto& p : in.at("io").at(Key(IoFrequencies[i]))) {
      ear.io[i].push_back({IoFrequencies[i], p.at("input_db_spl"), FigureFrom(p.at("output_db_spl"), unsettled.note)});
    }
  }
  for (std::size_t i = 0; i < DistortionPoints.size(); ++i) {
    const std::string key = Key(DistortionPoints[i].frequencyHz);
    ear.thdPercent[i] = FigureFrom(in.at("thd_percent").at(key), in.at("notes").at("thd_" + key));
  }
  const json& envelope = in.at("envelope");
  ear.envelope = {envelope.at("step_up_ms"), envelope.at("step_down_ms"), envelope.at("interval_ms"),
                  envelope.at("db_spl").get<std::vector<double>>()};
  return ear;
}

}  // namespace

std::string ReportJson(const TestReport& report, bool picture) {
  json out = {{"device", report.device}, {"fitting", report.fitting.empty() ? json(nullptr) : json(report.fitting)}};
  for (std::size_t e = 0; e < 2; ++e) {
    out[e == 0 ? "left" : "right"] = report.ears[e] ? EarJson(*report.ears[e], picture) : json(nullptr);
  }
  if (picture) {
    out["date"] = report.date;
    out["signal_seconds"] = report.signalSeconds;
  }
  return out.dump(picture ? -1 : 2) + "\n";
}

TestReport ReportFromJson(const std::string& text) {
  try {
    const json in = json::parse(text);
    TestReport report;
    report.device = in.at("device").get<std::string>();
    report.fitting = in.at("fitting").is_null() ? std::string() : in.at("fitting").get<std::string>();
    report.date = in.at("date").get<std::string>();
    report.signalSeconds = in.at("signal_seconds").get<double>();
    for (std::size_t e = 0; e < 2; ++e) {
      const json& ear = in.at(e == 0 ? "left" : "right");
      if (!ear.is_null()) report.ears[e] = EarFrom(ear);
    }
    return report;
  } catch (const json::exception& error) {
    throw std::runtime_error(std::string("the test box's figures do not read: ") + error.what());
  }
}

}  // namespace varnholt::testbox
