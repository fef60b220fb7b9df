// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt testbox on a fitting with Max Output: the OSPL90 curve stays at
// the limit on the engine and on a real board server (programmed by the
// test box with the fitting's limits), while the full-on gain at 50 dB SPL,
// far below it, is the fitting's gain.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tables/ear_table.h"
#include "tests/cli/hac_fixture.h"
#include "tests/cli/program_run.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::testbox::test {
namespace {

using cli::test::HacFixture;
using cli::test::ProgramRun;
using cli::test::RunVarnholt;
using cli::test::Side;
using nlohmann::json;

class LimitedSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("VARNHOLT_BOARD_SOCKET", (folder_ / "board.sock").c_str(), 1);
    // 30 dB of gain, linear up to 130 dB SPL, Max Output 100 in every band.
    HacFixture()
        .SetAllBands(Side::Both, MaxOutputRow, "100")
        .SetAllBands(Side::Both, HighGainRow, "30")
        .SetAllBands(Side::Both, KneeRow, "130")
        .SetAllBands(Side::Both, LowGainRow, "30")
        .Write(hac_);
  }
  void TearDown() override {
    RunVarnholt({"board", "stop"});
    ::unsetenv("VARNHOLT_BOARD_SOCKET");
  }

  json Sheet(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"testbox", hac_});
    arguments.insert(arguments.end(), {"--format", "json"});
    const ProgramRun run = RunVarnholt(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.status == 0 ? json::parse(run.out) : json();
  }

  static void ExpectHeldAtTheLimit(const json& sheet, const std::vector<const char*>& ears) {
    for (const char* ear : ears) {
      SCOPED_TRACE(ear);
      EXPECT_LE(sheet[ear]["max_ospl90_db"].get<double>(), 101.0);
      EXPECT_GE(sheet[ear]["max_ospl90_db"].get<double>(), 98.0);
      EXPECT_NEAR(sheet[ear]["hfa_fog_db"].get<double>(), 30.0, 0.5);
    }
  }

  test_support::TemporaryFolder folder_;
  const std::string hac_ = (folder_ / "fitting.HAC").string();
};

TEST_F(LimitedSheet, Ospl90StaysAtMaxOutputOnTheEngineAndOnTheBoard) {
  const json engine = Sheet({});
  ASSERT_FALSE(engine.is_null());
  ExpectHeldAtTheLimit(engine, {"left", "right"});
  // Without the limit the fitting's 30 dB carry the 90 dB SPL tones to 120.
  const json unlimited = Sheet({"--no-limit", "--ear", "left"});
  ASSERT_FALSE(unlimited.is_null());
  EXPECT_NEAR(unlimited["left"]["max_ospl90_db"].get<double>(), 120.0, 1.0);

  ASSERT_EQ(RunVarnholt({"board", "start", "--idle-exit", "60"}).status, 0);
  const json board = Sheet({"--device", "board", "--ear", "left"});  // programs the board, limits included
  ASSERT_FALSE(board.is_null());
  ExpectHeldAtTheLimit(board, {"left"});
}

}  // namespace
}  // namespace varnholt::testbox::test
