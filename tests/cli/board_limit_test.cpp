// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt board limit and the limits in the status, on a real board server:
// set, shown, taken from a fitting, removed; kept when the window's library
// programs the board; bad values refused with one line; and `varnholt
// program` setting the fitting's band limits (or none with --no-limit).
#include <stdlib.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "dsp/dsp_link.h"
#include "dsp/length_prefixed_path.h"
#include "dsp/linked_library.h"
#include "tables/ear_table.h"
#include "tests/board/server_process.h"
#include "tests/cli/hac_fixture.h"
#include "tests/cli/program_run.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::cli::test {
namespace {

using nlohmann::json;

const std::string Program = "sample_rate = 24000\nblock_size = 128\nleft = tone 1000 70\nright = silence\n";

class BoardLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("VARNHOLT_BOARD_SOCKET", socket_.c_str(), 1);
    server_ = std::make_unique<board::testing::ServerProcess>(socket_, std::vector<std::string>{"--program", program_.string()});
  }
  void TearDown() override {
    server_.reset();
    ::unsetenv("VARNHOLT_BOARD_SOCKET");
  }

  static json Limits() {
    const ProgramRun run = RunVarnholt({"board", "status", "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.status == 0 ? json::parse(run.out)["limits"] : json();
  }
  static json Bands(double value) { return json(std::vector<double>(BandCount, value)); }

  test_support::TemporaryFolder folder_;
  std::filesystem::path socket_ = folder_ / "run" / "board.sock";
  std::filesystem::path program_ = folder_.Write("board.OUT", Program);
  std::unique_ptr<board::testing::ServerProcess> server_;
};

TEST_F(BoardLimit, SetShownTakenFromAFittingAndRemoved) {
  const json fresh = Limits();
  EXPECT_EQ(fresh["left"]["ceiling_db_spl"], 132.0);
  EXPECT_EQ(fresh["right"]["bands_db_spl"], json(std::vector<std::nullptr_t>(BandCount, nullptr)));

  std::string left = "100", right = "-";
  for (int band = 2; band <= BandCount; ++band) left += ",100", right += "," + std::to_string(88 + band);
  const ProgramRun set = RunVarnholt({"board", "limit", "--left", left, "--right", right, "--ceiling", "120.5"});
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out.substr(0, set.out.find('\n')),
            "left: ceiling 120.5 dB SPL; bands 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100 dB SPL");
  json limits = Limits();
  EXPECT_EQ(limits["left"]["bands_db_spl"], Bands(100.0));
  EXPECT_TRUE(limits["right"]["bands_db_spl"][0].is_null());
  EXPECT_EQ(limits["right"]["bands_db_spl"][15], 104.0);
  EXPECT_EQ(limits["right"]["ceiling_db_spl"], 120.5);
  const ProgramRun text = RunVarnholt({"board", "status"});
  EXPECT_NE(text.out.find("\nlimits_right: ceiling 120.5 dB SPL; bands - 90 91 "), std::string::npos) << text.out;

  // The window's own library: loading, programming and closing keep them.
  {
    LibraryPort library{LinkedLibrary()};
    DspLink link(library);
    link.Initialize(LengthPrefixedPath(program_.string()));
    ASSERT_EQ(link.Program(ParamBlock{}), ExchangeOutcome::Done);
    ASSERT_EQ(link.Command(CmdMute), ExchangeOutcome::Done);
    link.Close();
    EXPECT_EQ(Limits(), limits);
    link.Initialize(LengthPrefixedPath(program_.string()));  // loaded again for `program` below
  }
  EXPECT_EQ(Limits(), limits);

  // A fitting's Max Output rows with its calibration (M + 90 - 100); empty
  // and 0 are no limit; the ceiling stays.
  const auto fitting = folder_ / "fitting.HAC";
  HacFixture().SetAllBands(Side::Both, MaxOutputRow, "110").Set(Side::Left, 3, MaxOutputRow, "")
      .Set(Side::Right, 4, MaxOutputRow, "0").Calibration("90").Write(fitting);
  ASSERT_EQ(RunVarnholt({"board", "limit", "--from", fitting.string()}).status, 0);
  limits = Limits();
  EXPECT_EQ(limits["left"]["bands_db_spl"][0], 100.0);
  EXPECT_TRUE(limits["left"]["bands_db_spl"][2].is_null());
  EXPECT_TRUE(limits["right"]["bands_db_spl"][3].is_null());
  EXPECT_EQ(limits["left"]["ceiling_db_spl"], 120.5);

  // `varnholt program` sets the fitting's band limits, --no-limit none.
  HacFixture().SetAllBands(Side::Both, MaxOutputRow, "105").Write(fitting);
  ASSERT_EQ(RunVarnholt({"program", fitting.string()}).status, 0);
  EXPECT_EQ(Limits()["right"]["bands_db_spl"], Bands(105.0));
  ASSERT_EQ(RunVarnholt({"program", fitting.string(), "--no-limit"}).status, 0);
  EXPECT_TRUE(Limits()["right"]["bands_db_spl"][5].is_null());

  ASSERT_EQ(RunVarnholt({"board", "limit", "--from", fitting.string()}).status, 0);
  ASSERT_EQ(RunVarnholt({"board", "limit", "--off"}).status, 0);
  limits = Limits();
  EXPECT_EQ(limits["left"]["bands_db_spl"], json(std::vector<std::nullptr_t>(BandCount, nullptr)));
  EXPECT_EQ(limits["left"]["ceiling_db_spl"], 120.5);
}

TEST_F(BoardLimit, BadValuesAreOneLineAndChangeNothing) {
  const std::string sixteen = "100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100";
  const struct {
    std::vector<std::string> arguments;
    std::string says;
  } cases[] = {
      {{"board", "limit"}, "board limit needs --from, --left and --right, --off or --ceiling"},
      {{"board", "limit", "--left", sixteen}, "needs both --left and --right"},
      {{"board", "limit", "--left", "100,100", "--right", sixteen}, "--left takes 16 band limits separated by commas, not 2"},
      {{"board", "limit", "--left", sixteen, "--right", sixteen + ",100"}, "--right takes 16 band limits"},
      {{"board", "limit", "--left", "loud" + sixteen.substr(3), "--right", sixteen}, "--left needs numbers of dB SPL (or -), not 'loud'"},
      {{"board", "limit", "--left", "140" + sixteen.substr(3), "--right", sixteen}, "--left takes limits of 20 to 132 dB SPL, not 140"},
      {{"board", "limit", "--ceiling", "nan"}, "--ceiling needs numbers of dB SPL, not 'nan'"},
      {{"board", "limit", "--ceiling", "10"}, "--ceiling takes limits of 20 to 132 dB SPL, not 10"},
      {{"board", "limit", "--off", "--left", sixteen, "--right", sixteen}, "takes one of --from, --left and --right, or --off"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunVarnholt(c.arguments);
    EXPECT_EQ(run.status, 2) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')).find("varnholt"), 0u) << run.err;
  }
  EXPECT_EQ(Limits()["left"]["ceiling_db_spl"], 132.0);
}

}  // namespace
}  // namespace varnholt::cli::test
