// SPDX-License-Identifier: GPL-3.0-or-later
// The figures handed to the drawing program: a run read back from its JSON
// is the run that was written, every point's note included.
#include <gtest/gtest.h>

#include <string>

#include "testbox/measurement_points.h"
#include "testbox/report_json.h"
#include "testbox/report_text.h"
#include "testbox/sheet_figures.h"

namespace varnholt::testbox::test {

namespace {

// A measured ear whose figures and points are missing for different reasons,
// beside values (all exact in binary, so they read back equal).
EarSheet MeasuredEar() {
  EarSheet ear;
  ear.delayMs = 2.5;
  ear.hfaOspl90 = Figure::Of(104.25);
  ear.maxOspl90 = Figure::Missing("not every frequency settled");
  ear.hfaFullOnGain = Figure::Of(20.5);
  ear.referenceTestGain = Figure::Of(12.75);
  ear.attackMs = Figure::Of(4.0);
  ear.releaseMs = Figure::Missing("did not settle");
  ear.thdPercent = {Figure::Of(0.5), Figure::Missing("below the measurement floor"), Figure::Of(1.25)};
  ear.equivalentInputNoise = Figure::Missing("no full-on gain to refer the noise to");
  ear.ospl90 = {{250.0, Ospl90InputDbSpl, Figure::Of(101.5)},
                {500.0, Ospl90InputDbSpl, Figure::Missing("did not settle")},
                {1000.0, Ospl90InputDbSpl, Figure::Missing("below the measurement floor")}};
  ear.response60 = {{250.0, ResponseInputDbSpl, Figure::Missing("below the measurement floor")},
                    {500.0, ResponseInputDbSpl, Figure::Of(77.5)}};
  for (std::size_t i = 0; i < IoFrequencies.size(); ++i) {
    ear.io[i] = {{IoFrequencies[i], IoLowestDbSpl, Figure::Missing("below the measurement floor")},
                 {IoFrequencies[i], IoHighestDbSpl, Figure::Of(100.0 + static_cast<double>(i))}};
  }
  ear.envelope = {.stepUpMs = 1500.0, .stepDownMs = 2500.0, .intervalMs = 0.5, .dbSpl = {80.0, 99.5, 90.25}};
  return ear;
}

TestReport TwoEarRun() {
  EarSheet failed;
  failed.failure = "no sound came back";
  return {.device = "engine", .fitting = "fitting.HAC", .date = "2026-12-18 02:00", .signalSeconds = 31.5,
          .ears = {MeasuredEar(), failed}};
}

TEST(ReportJson, ReadBackKeepsEveryFigureAndEveryPointsNote) {
  const TestReport written = TwoEarRun();
  const TestReport read = ReportFromJson(ReportJson(written, true));
  EXPECT_EQ(read.device, written.device);
  EXPECT_EQ(read.fitting, written.fitting);
  EXPECT_EQ(read.date, written.date);
  EXPECT_EQ(read.signalSeconds, written.signalSeconds);
  ASSERT_TRUE(read.ears[0] && read.ears[1]);
  EXPECT_EQ(read.ears[1]->failure, "no sound came back");
  const EarSheet& ear = *read.ears[0];
  EXPECT_EQ(ear.ospl90, written.ears[0]->ospl90);
  EXPECT_EQ(ear.response60, written.ears[0]->response60);
  EXPECT_EQ(ear.io, written.ears[0]->io);
  for (const SheetFigure& figure : SheetFigures()) EXPECT_EQ(figure.In(ear), figure.In(*written.ears[0])) << figure.label;
  EXPECT_EQ(ear, *written.ears[0]);  // nothing else lost either

  TestReport oneEar = written;
  oneEar.ears[1].reset();
  EXPECT_FALSE(ReportFromJson(ReportJson(oneEar, true)).ears[1]);
  EXPECT_THROW(ReportFromJson("{\"device\": \"engine\"}"), std::runtime_error);
}

// The text sheet, the CSV and the JSON each list every single figure of the table.
TEST(ReportJson, EveryOutputListsEveryFigureOfTheTable) {
  const TestReport run = TwoEarRun();
  const std::string text = ReportText(run), csv = ReportCsv(run), json = ReportJson(run);
  for (const SheetFigure& figure : SheetFigures()) {
    EXPECT_NE(text.find("  " + figure.label + " "), std::string::npos) << figure.label;
    EXPECT_NE(csv.find("left," + figure.csvName + ","), std::string::npos) << figure.csvName;
    EXPECT_NE(json.find("\"" + figure.jsonKey + "\""), std::string::npos) << figure.jsonKey;
  }
  // Its response curve is a point shorter than its OSPL90 curve, as one read
  // back from a file may be: the text still lists the OSPL90 point.
  EXPECT_NE(text.find("            1000   below the measurement floor"), std::string::npos) << text;
}

}  // namespace

}  // namespace varnholt::testbox::test
