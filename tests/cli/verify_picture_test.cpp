// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt verify -o: the picture beside the report, and its failures.
#include <gtest/gtest.h>

#include <QImage>
#include <QSvgRenderer>

#include "tests/cli/picture_run.h"
#include "tests/cli/program_run.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::cli::test {
namespace {

using test_support::TemporaryFolder;

const QSize Picture(1600, 800);

class VerifyPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    audiogram_ = folder_.Write("a.csv", "frequency,left,right\n500,20,30\n4000,50,60\n");
    hac_ = folder_ / "fit.HAC";
    ASSERT_EQ(RunVarnholt({"fit", audiogram_.string(), "-o", hac_.string()}).status, 0);
  }

  TemporaryFolder folder_;
  std::filesystem::path audiogram_, hac_;
};

TEST_F(VerifyPicture, DrawsSvgAndPngAndStillPrintsTheReport) {
  const auto svg = folder_ / "v.svg", png = folder_ / "v.png", bare = folder_ / "bare.png";
  const ProgramRun withTargets =
      RunVarnholt({"verify", hac_.string(), "--audiogram", audiogram_.string(), "-o", png.string()}, NoDisplay);
  ASSERT_EQ(withTargets.status, 0) << withTargets.err;
  EXPECT_EQ(withTargets.err, "");
  EXPECT_EQ(withTargets.out.rfind("Left ear, fit.HAC, speech-shaped noise, targets by FIG6", 0), 0u);

  const ProgramRun csv = RunVarnholt({"verify", hac_.string(), "-o", svg.string(), "--csv"}, NoDisplay);
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out.rfind("ear,band,frequency_hz,", 0), 0u);
  ASSERT_EQ(RunVarnholt({"verify", hac_.string(), "-o", bare.string()}, NoDisplay).status, 0);

  QSvgRenderer renderer(QString::fromStdString(svg.string()));
  ASSERT_TRUE(renderer.isValid());
  EXPECT_EQ(renderer.viewBox(), QRect(QPoint(0, 0), Picture));
  const QImage drawn = ReadImage(png);
  const QImage withoutTargets = ReadImage(bare);
  ASSERT_EQ(drawn.size(), Picture);
  ASSERT_EQ(withoutTargets.size(), Picture);
  // The target markers and their legend entries are drawn only with an audiogram.
  EXPECT_NE(drawn, withoutTargets);
  EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"a.csv", "bare.png", "fit.HAC", "v.png", "v.svg"}));
}

TEST_F(VerifyPicture, ABandCutToSilenceStillGivesThePictureAndTheReport) {
  std::string text = test_support::FileBytes(hac_);
  // Left ear, band 1: H-Gain and L-Gain are the 4th and 10th lines.
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  lines[3] = lines[9] = "-30";
  text.clear();
  for (const std::string& line : lines) text += line + "\r\n";
  const auto cut = folder_.Write("cut.HAC", text);
  const auto png = folder_ / "cut.png";
  const ProgramRun run = RunVarnholt({"verify", cut.string(), "--audiogram", audiogram_.string(), "-o", png.string()},
                                     NoDisplay);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("   1     750"), std::string::npos);
  EXPECT_NE(run.out.find("-inf"), std::string::npos);
  EXPECT_EQ(ReadImage(png).size(), Picture);
}

TEST_F(VerifyPicture, AnUnwritablePictureFailsWithStatus1AndPrintsNothing) {
  const std::string target = (folder_ / "missing" / "v.png").string();
  const ProgramRun run = RunVarnholt({"verify", hac_.string(), "-o", target}, NoDisplay);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(target + ": No such file or directory"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace varnholt::cli::test
