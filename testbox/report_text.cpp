// SPDX-License-Identifier: GPL-3.0-or-later
#include "testbox/report_text.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "protocol/dsp_protocol.h"
#include "testbox/sheet_figures.h"

namespace varnholt::testbox {

namespace {

// Writes a run in two forms, a sheet for reading and CSV rows, each by appending to one string.
// Single figures come from the SheetFigures list in its order, so a figure added there shows up in
// both forms; the curves are taken from the EarSheet directly. Where a value is missing, the
// sheet's figures show the note, while the CSV leaves the field empty and drops the note. GainOf
// turns the response curve's outputs into gains at the moment of writing.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// "110.0 dB SPL", or the note when there is no value.
std::string Shown(const Figure& figure, const char* unit) {
  if (!figure.value) return figure.note;
  return Format("%.1f ", *figure.value) + unit;
}

std::string Hz(double frequency) { return Format("%.0f", frequency); }

// The labels' column is as wide as the longest of them.
std::size_t LabelWidth() {
  std::size_t width = 0;
  for (const SheetFigure& figure : SheetFigures()) width = std::max(width, figure.label.size());
  return width;
}

void Line(std::string& out, const std::string& label, const std::string& value) {
  // Pads to the longest label plus one space: with a longest label of 34 characters, one of 24
  // gets 11 spaces. The min matters for labels not in SheetFigures, such as the delay's, as a
  // longer one would otherwise wrap the unsigned subtraction.
  out += "  " + label + std::string(LabelWidth() - std::min(LabelWidth(), label.size()) + 1, ' ') + value + "\n";
}

void EarText(std::string& out, const EarSheet& ear) {
  // A failed ear shows its reason alone, without figures or tables.
  if (!ear.failure.empty()) {
    out += "  " + ear.failure + "\n";
    return;
  }
  for (const SheetFigure& figure : SheetFigures()) Line(out, figure.label, Shown(figure.In(ear), figure.unit.c_str()));
  Line(out, "Delay through the device", Format("%.2f ms", ear.delayMs));

  out += "\n  Frequency (Hz)   OSPL90 (dB SPL)   Gain at " + Hz(ResponseInputDbSpl) + " dB SPL (dB)\n";
  // Curves read back from a file need not be as long as each other: a point
  // one of them lacks is shown empty.
  const std::size_t rows = std::max(ear.ospl90.size(), ear.response60.size());
  for (std::size_t i = 0; i < rows; ++i) {
    // Rows pair the two curves by position, not by frequency. When ospl90 has run out, i is still
    // below rows, so response60 must have this point.
    const double frequency = i < ear.ospl90.size() ? ear.ospl90[i].frequencyHz : ear.response60[i].frequencyHz;
    const Figure ospl90 = i < ear.ospl90.size() ? ear.ospl90[i].outputDbSpl : Figure{};
    const Figure gain = i < ear.response60.size() ? GainOf(ear.response60[i]) : Figure{};
    char text[256];
    std::snprintf(text, sizeof text, "  %14s   %-17s %s\n", Hz(frequency).c_str(), Shown(ospl90, "").c_str(),
                  Shown(gain, "").c_str());
    out += text;
  }
  out += "\n  Output (dB SPL)\n  Input (dB SPL)";
  // Eight digits plus " Hz" make 11 characters, the width of the "%11.1f" values below.
  for (const double f : IoFrequencies) out += Format("%8.0f Hz", f);
  out += "\n";
  // The first curve sets the number of rows and the input column; a shorter curve is left blank in
  // the rows it lacks.
  for (std::size_t level = 0; level < ear.io[0].size(); ++level) {
    out += Format("  %14.0f", ear.io[0][level].inputDbSpl);
    for (const auto& curve : ear.io) {
      const Figure o = level < curve.size() ? curve[level].outputDbSpl : Figure{};
      out += o.value ? Format("%11.1f", *o.value) : "  " + o.note;
    }
    out += "\n";
  }
}

// The commas are written even when a field is empty, so a row has six columns as in the header.
// Nothing is quoted, so the names and units passed in must not contain commas.
void CsvRow(std::string& out, const char* ear, const char* measurement, std::optional<double> frequency,
            std::optional<double> input, const Figure& value, const char* unit) {
  out += std::string(ear) + "," + measurement + ",";
  // "%g" keeps six significant digits and drops trailing zeros: 1000.0 gives "1000", the first
  // sweep step above 200 Hz "211.866".
  if (frequency) out += Format("%g", *frequency);
  out += ",";
  if (input) out += Format("%g", *input);
  out += ",";
  if (value.value) out += Format("%.2f", *value.value);
  out += std::string(",") + unit + "\n";
}

}  // namespace

std::string ReportText(const TestReport& report) {
  std::string out = "Test box: " + report.device + " device, fitting " +
                    (report.fitting.empty() ? std::string("as programmed") : report.fitting) + ", " + report.date +
                    Format(" (%.1f s of test signal)\n", report.signalSeconds);
  for (std::size_t e = 0; e < 2; ++e) {
    if (!report.ears[e]) continue;
    out += std::string("\n") + (e == 0 ? "Left" : "Right") + " ear\n";
    EarText(out, *report.ears[e]);
  }
  return out;
}

std::string ReportCsv(const TestReport& report) {
  std::string out = "ear,measurement,frequency_hz,input_db_spl,value,unit\n";
  for (std::size_t e = 0; e < 2; ++e) {
    // A failed ear adds no rows, just like one not chosen; only the sheet tells them apart.
    if (!report.ears[e] || !report.ears[e]->failure.empty()) continue;
    const EarSheet& ear = *report.ears[e];
    // BothEars is indexed like report.ears, so its order has to be left, then right.
    const char* name = EarName(BothEars[e]);
    // Called twice so that the curves fall between the summary figures and the rest, the same
    // order as in the JSON.
    const auto figureRows = [&](std::size_t from, std::size_t to) {
      for (std::size_t i = from; i < to; ++i) {
        const SheetFigure& figure = SheetFigures()[i];
        CsvRow(out, name, figure.csvName.c_str(), figure.frequencyHz, figure.inputDbSpl, figure.In(ear),
               figure.unit.c_str());
      }
    };
    figureRows(0, SummaryFigureCount);
    for (const auto& p : ear.ospl90) CsvRow(out, name, "ospl90", p.frequencyHz, p.inputDbSpl, p.outputDbSpl, "dB SPL");
    for (const auto& p : ear.response60) CsvRow(out, name, "response_60", p.frequencyHz, p.inputDbSpl, GainOf(p), "dB");
    for (const auto& curve : ear.io) {
      for (const auto& p : curve) CsvRow(out, name, "io", p.frequencyHz, p.inputDbSpl, p.outputDbSpl, "dB SPL");
    }
    figureRows(SummaryFigureCount, SheetFigures().size());
  }
  return out;
}

}  // namespace varnholt::testbox
