// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt sii: the index from levels on the line, as text and JSON, and the
// usage errors of a wrong list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/cli/program_run.h"

namespace varnholt::cli::test {
namespace {

const std::vector<std::string> WorkedExample = {
    "sii", "--speech", "90,5,40,40,40,40,40,40,40,40,40,40,40,40,-10,-10,-10,-10",
    "--noise", "10,-10,-10,75,-10,-10,-10,-10,-10,-10,-10,-10,-10,-10,10,10,10,10",
    "--threshold", "90,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"};

std::vector<std::string> With(std::vector<std::string> arguments, const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

TEST(SiiCommand, PrintsTheIndexAsText) {
  const ProgramRun run = RunVarnholt(WorkedExample);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "SII 0.445\n");
  // The defaults: normal speech in quiet, normal hearing.
  EXPECT_EQ(RunVarnholt({"sii"}).out, "SII 0.996\n");
}

TEST(SiiCommand, JsonGivesTheIndexAndEveryBand) {
  const ProgramRun run = RunVarnholt(With(WorkedExample, {"--format", "json"}));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto report = nlohmann::ordered_json::parse(run.out);
  EXPECT_EQ(report.begin().key(), "sii");
  EXPECT_NEAR(report["sii"].get<double>(), 0.44539, 0.000005);
  EXPECT_EQ(report["method"], "third-octave");
  ASSERT_EQ(report["bands"].size(), 18u);
  EXPECT_EQ(report["bands"][17]["frequency_hz"], 8000.0);
  double sum = 0.0;
  for (const auto& band : report["bands"]) sum += band["importance"].get<double>() * band["audibility"].get<double>();
  EXPECT_NEAR(sum, report["sii"].get<double>(), 1e-12);
}

TEST(SiiCommand, MethodsTakeTheirOwnBandsAndImportance) {
  struct Case {
    std::vector<std::string> arguments;
    std::size_t bands;
    double sii;
  };
  const std::string everyCriticalBand40 = "40,40,40,40,40,40,40,40,40,40,40,40,40,40,40,40,40,40,40,40,40";
  const Case cases[] = {
      {{"--method", "octave"}, 6, 0.9876},
      {{"--method", "critical-band", "--threshold", everyCriticalBand40}, 21, 0.3838},
      // The speech tests weigh the bands differently; shouted speech is audible in every band.
      {{"--speech", "shout", "--importance", "spin"}, 18, 0.9175},
      {{"--method", "octave", "--importance", "0,0,0,0,0.5,0.5", "--noise", "40,40,40,40,40,40"}, 6, 0.0},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunVarnholt(With(With({"sii"}, c.arguments), {"--format", "json"}));
    ASSERT_EQ(run.status, 0) << c.arguments[1] << ": " << run.err;
    const auto report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["bands"].size(), c.bands) << c.arguments[1];
    EXPECT_NEAR(report["sii"].get<double>(), c.sii, 0.00005) << c.arguments[1];
  }
}

TEST(SiiCommand, BadListsAreUsageErrorsNamingThem) {
  struct Case {
    std::vector<std::string> arguments;
    std::string named;
  };
  const Case cases[] = {
      {{"--noise", "1,2,3"}, "--noise takes 18 values"},
      {{"--method", "octave", "--threshold", "0,0,0,0,0,0,0"}, "--threshold takes 6 values"},
      {{"--speech", "30,30,x"}, "'x' is not a number"},
      {{"--speech", "30,,30"}, "'' is not a number"},
      {{"--speech", "whisper"}, "'whisper'"},
      {{"--importance", "spinn"}, "'spinn'"},
      {{"--method", "critical-band", "--importance", "nu6"}, "average with the critical-band method"},
      {{"--method", "octave", "--importance", "0.2,0.2,0.2,0.2,0.2,0.2"}, "add up to 1"},
      {{"--method", "octave", "--threshold", "0,0,0,0,0,200"}, "not 200"},
      {{"--method", "bark"}, "'bark'"},
      {{"--format", "csv"}, "'csv'"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunVarnholt(With({"sii"}, c.arguments));
    EXPECT_EQ(run.status, 2) << c.named;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.substr(0, run.err.find('\n')).find(c.named), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace varnholt::cli::test
