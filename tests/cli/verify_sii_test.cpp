// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt verify's SII: speech through the board's engine without and with a
// fitting, judged against the audiogram, as a clinician would check it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tables/ear_table.h"
#include "tests/cli/hac_fixture.h"
#include "tests/cli/program_run.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::cli::test {
namespace {

using test_support::TemporaryFolder;

class VerifySii : public ::testing::Test {
 protected:
  // verify's JSON report of `fitting` against `audiogram` at `levels`.
  nlohmann::json Verify(const std::filesystem::path& fitting, const std::filesystem::path& audiogram,
                        const std::string& levels) {
    const ProgramRun run = RunVarnholt({"verify", fitting.string(), "--audiogram", audiogram.string(), "--levels",
                                        levels, "--format", "json"});
    EXPECT_EQ(run.status, 0) << run.err;
    return nlohmann::json::parse(run.out);
  }

  TemporaryFolder folder_;
};

TEST_F(VerifySii, NormalHearingThroughAUnityFittingHearsWhatItHearsUnaided) {
  const auto audiogram =
      folder_.Write("normal.csv", "frequency,left,right\n250,0,0\n500,0,0\n1000,0,0\n2000,0,0\n4000,0,0\n8000,0,0\n");
  const auto unity = folder_ / "unity.HAC";
  HacFixture().SetAllBands(Side::Both, KneeRow, "130").Write(unity);
  // Louder speech loses audibility to the level distortion factor, less of
  // it at the eardrum of an aid with no gain than in the open ear.
  const nlohmann::json report = Verify(unity, audiogram, "55,65");
  ASSERT_EQ(report["ears"].size(), 2u);
  for (const auto& ear : report["ears"]) {
    ASSERT_EQ(ear["levels"].size(), 2u);
    for (const auto& level : ear["levels"]) {
      const double unaided = level["sii_unaided"], aided = level["sii_aided"];
      EXPECT_NEAR(aided, unaided, 0.03) << ear["ear"] << " at " << level["speech_db_spl"];
      EXPECT_GE(aided, 0.9) << ear["ear"] << " at " << level["speech_db_spl"];
      EXPECT_EQ(level["bands"].size(), 16u);
    }
  }
}

TEST_F(VerifySii, AModerateLossFittedWithFig6HearsMoreOfSoftAndMediumSpeech) {
  const auto audiogram = folder_.Write(
      "moderate.csv", "frequency,left,right\n250,35,40\n500,40,45\n1000,45,50\n2000,50,55\n4000,55,60\n8000,60,65\n");
  const auto fitting = folder_ / "fig6.HAC";
  ASSERT_EQ(RunVarnholt({"fit", audiogram.string(), "-o", fitting.string()}).status, 0);
  const nlohmann::json report = Verify(fitting, audiogram, "55,65");
  for (const auto& ear : report["ears"]) {
    for (const auto& level : ear["levels"]) {
      const double unaided = level["sii_unaided"], aided = level["sii_aided"];
      EXPECT_GE(aided, unaided + 0.1) << ear["ear"] << " at " << level["speech_db_spl"];
    }
  }
}

}  // namespace
}  // namespace varnholt::cli::test
