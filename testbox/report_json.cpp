// SPDX-License-Identifier: GPL-3.0-or-later
#include "testbox/report_json.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "testbox/sheet_figures.h"

namespace varnholt::testbox {

namespace {

using json = nlohmann::ordered_json;  // keys in the order written

// Drops any fraction, so 500.0 becomes "500". EarJson and EarFrom both build the "io" keys here,
// which keeps them matching; two frequencies that differ only after the decimal point would share
// a key.
std::string Key(double frequency) { return std::to_string(static_cast<int>(frequency)); }

// A missing value becomes null and its note is not carried along; the picture form stores notes
// separately.
json Value(const Figure& figure) { return figure.value ? json(*figure.value) : json(nullptr); }

// A figure's value in the JSON: at its key, or inside its group.
json& Slot(json& ear, const SheetFigure& figure) {
  // The writing form uses operator[], which creates what is absent: the first distortion figure
  // makes the "thd_percent" object and the later ones join it.
  return figure.jsonGroup.empty() ? ear[figure.jsonKey] : ear[figure.jsonGroup][figure.jsonKey];
}
const json& Slot(const json& ear, const SheetFigure& figure) {
  // The reading form uses at(), so an absent key or group throws a json exception, which
  // ReportFromJson turns into its own error.
  return figure.jsonGroup.empty() ? ear.at(figure.jsonKey) : ear.at(figure.jsonGroup).at(figure.jsonKey);
}

// A swept curve's points go by frequency, an input-output curve's by input.
enum class Along { Frequency, Input };

const char* XKey(Along along) { return along == Along::Frequency ? "frequency_hz" : "input_db_spl"; }

// A curve's points: x, the output (or with `gain` the gain) under `y`, and
// with `picture` the point's note.
json Curve(const std::vector<CurvePoint>& curve, Along along, const char* y, bool gain, bool picture) {
  json points = json::array();
  for (const auto& p : curve) {
    // Only the coordinate that varies is written. The fixed one, such as the 60 dB SPL input of
    // the response curve, must be given to CurveFrom when reading.
    json point = {{XKey(along), along == Along::Frequency ? p.frequencyHz : p.inputDbSpl},
                  {y, Value(gain ? GainOf(p) : p.outputDbSpl)}};
    if (picture) point["note"] = p.outputDbSpl.note;
    points.push_back(std::move(point));
  }
  return points;
}

json EarJson(const EarSheet& ear, bool picture) {
  // In the plain form a failed ear is null, just like an ear that was not chosen. The picture form
  // goes on, so the failure text survives the round trip.
  if (!ear.failure.empty() && !picture) return nullptr;
  json out;
  // In the order people read them: the summary figures, the curves, then
  // the times, distortion and noise.
  const auto put = [&](std::size_t from, std::size_t to) {
    // SheetFigures supplies both the order and the place of each value, and since the JSON type
    // keeps insertion order, the order of these calls is the order in the output.
    for (std::size_t i = from; i < to; ++i) Slot(out, SheetFigures()[i]) = Value(SheetFigures()[i].In(ear));
  };
  put(0, SummaryFigureCount);
  out["ospl90"] = Curve(ear.ospl90, Along::Frequency, "db_spl", false, picture);
  out["response_60"] = Curve(ear.response60, Along::Frequency, "gain_db", true, picture);
  out["io"] = json::object();
  for (std::size_t i = 0; i < IoFrequencies.size(); ++i) {
    out["io"][Key(IoFrequencies[i])] = Curve(ear.io[i], Along::Input, "output_db_spl", false, picture);
  }
  put(SummaryFigureCount, SheetFigures().size());
  if (picture) {
    out["failure"] = ear.failure;
    out["delay_ms"] = ear.delayMs;
    out["notes"] = json::object();
    // Notes lie in one flat object, so they go by noteKey: a distortion figure's jsonKey is a bare
    // "500", its noteKey "thd_500".
    for (const SheetFigure& figure : SheetFigures()) out["notes"][figure.noteKey] = figure.In(ear).note;
    out["envelope"] = {{"step_up_ms", ear.envelope.stepUpMs},
                       {"step_down_ms", ear.envelope.stepDownMs},
                       {"interval_ms", ear.envelope.intervalMs},
                       {"db_spl", ear.envelope.dbSpl}};
  }
  return out;
}

Figure FigureFrom(const json& value, const json& note) {
  return {value.is_null() ? std::nullopt : std::optional<double>(value.get<double>()), note.get<std::string>()};
}

// A curve written by Curve(..., picture) read back: a swept curve's points
// at the level `input`, an input-output curve's at `frequency`.
std::vector<CurvePoint> CurveFrom(const json& points, Along along, const char* y, bool gain, double input,
                                  double frequency) {
  std::vector<CurvePoint> curve;
  for (const auto& p : points) {
    const double x = p.at(XKey(along)).get<double>();
    CurvePoint point{along == Along::Frequency ? x : frequency, along == Along::Input ? x : input,
                     FigureFrom(p.at(y), p.at("note"))};
    // Undoes the gain written by Curve, since a CurvePoint holds output: a gain of 35 dB at 60 dB
    // SPL in reads back as 95 dB SPL. A missing value stays missing.
    if (gain && point.outputDbSpl.value) *point.outputDbSpl.value += point.inputDbSpl;
    curve.push_back(std::move(point));
  }
  return curve;
}

// Reads the picture form only: failure, delay, notes and envelope are all fetched with at(), so
// the plain form throws here.
EarSheet EarFrom(const json& in) {
  EarSheet ear;
  ear.failure = in.at("failure").get<std::string>();
  ear.delayMs = in.at("delay_ms").get<double>();
  for (const SheetFigure& figure : SheetFigures()) {
    figure.In(ear) = FigureFrom(Slot(in, figure), in.at("notes").at(figure.noteKey));
  }
  // The last argument is the fixed frequency, which a swept curve ignores because each point
  // brings its own; for the input-output curves below it is the input level that is ignored.
  ear.ospl90 = CurveFrom(in.at("ospl90"), Along::Frequency, "db_spl", false, Ospl90InputDbSpl, 0.0);
  ear.response60 = CurveFrom(in.at("response_60"), Along::Frequency, "gain_db", true, ResponseInputDbSpl, 0.0);
  for (std::size_t i = 0; i < IoFrequencies.size(); ++i) {
    ear.io[i] = CurveFrom(in.at("io").at(Key(IoFrequencies[i])), Along::Input, "output_db_spl", false, 0.0,
                          IoFrequencies[i]);
  }
  const json& envelope = in.at("envelope");
  // The values are matched by position, so their order must follow the members of the envelope.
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
  // An indent of -1 puts the picture form on a single line; the plain form is indented by two
  // spaces for reading.
  return out.dump(picture ? -1 : 2) + "\n";
}

TestReport ReportFromJson(const std::string& text) {
  // Malformed text, absent keys and values of the wrong type all throw types derived from
  // json::exception, so one catch covers them and callers need not know the JSON library.
  try {
    const json in = json::parse(text);
    TestReport report;
    report.device = in.at("device").get<std::string>();
    report.fitting = in.at("fitting").is_null() ? std::string() : in.at("fitting").get<std::string>();
    report.date = in.at("date").get<std::string>();
    report.signalSeconds = in.at("signal_seconds").get<double>();
    for (std::size_t e = 0; e < 2; ++e) {
      const json& ear = in.at(e == 0 ? "left" : "right");
      // A null ear stays nullopt, as it was when the report was written.
      if (!ear.is_null()) report.ears[e] = EarFrom(ear);
    }
    return report;
  } catch (const json::exception& error) {
    throw std::runtime_error(std::string("the test box's figures do not read: ") + error.what());
  }
}

}  // namespace varnholt::testbox
