// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt plot: valid SVG and PNG figures of the documented size, and bad output paths.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QSvgRenderer>

#include "tables/ear_table.h"
#include "tests/cli/hac_fixture.h"
#include "tests/cli/picture_run.h"
#include "tests/cli/program_run.h"
#include "tests/support/small_file_system.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::cli::test {

using test_support::SmallFileSystem;
using test_support::TemporaryFolder;
namespace {

const QSize Figure(1600, 1000);

HacFixture EveryBandSet() {
  HacFixture fixture;
  for (int band = 1; band <= BandCount; ++band) {
    fixture.Set(Side::Both, band, MaxOutputRow, std::to_string(100 + band))
        .Set(Side::Both, band, HighGainRow, std::to_string(band % 5))
        .Set(Side::Both, band, HighRatioRow, "1.00")
        .Set(Side::Left, band, KneeRow, std::to_string(50 + band))
        .Set(Side::Right, band, KneeRow, std::to_string(60 + band))
        .Set(Side::Both, band, LowGainRow, std::to_string(10 + band))
        .Set(Side::Both, band, LowRatioRow, "2.00");
  }
  return fixture;
}

HacFixture SomeCellsEmptyOrNa() {
  HacFixture fixture;
  fixture.Set(Side::Left, 1, KneeRow, "60").Set(Side::Left, 1, LowGainRow, "NA");
  fixture.Set(Side::Right, 5, LowGainRow, "-30").Set(Side::Right, 5, KneeRow, "70");  // a band cut to silence
  return fixture;
}

// Share of pixels that are not white: a drawn figure has axes, curves and text.
double InkShare(const QImage& image) {
  long inked = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) inked += image.pixelColor(x, y) != QColor(Qt::white);
  }
  return static_cast<double>(inked) / (image.width() * image.height());
}

TEST(PlotCommand, WritesValidSvgAndPngOfTheFigureSize) {
  const TemporaryFolder folder;
  const std::vector<std::pair<std::string, HacFixture>> fittings = {
      {"empty-or-na", SomeCellsEmptyOrNa()}, {"every-band", EveryBandSet()}, {"start-up", HacFixture()}};
  for (const auto& [name, fixture] : fittings) {
    const auto hac = folder / (name + ".HAC");
    fixture.Write(hac);
    const auto svg = folder / (name + ".svg");
    const auto png = folder / (name + ".PNG");
    for (const auto& image : {svg, png}) {
      const ProgramRun run = RunVarnholt({"plot", hac.string(), "-o", image.string()}, NoDisplay);
      ASSERT_EQ(run.status, 0) << name << ": " << run.err;
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "");
    }
    QSvgRenderer renderer(QString::fromStdString(svg.string()));
    ASSERT_TRUE(renderer.isValid()) << name;
    EXPECT_EQ(renderer.viewBox(), QRect(QPoint(0, 0), Figure)) << name;

    QImageReader reader(QString::fromStdString(png.string()));
    EXPECT_EQ(reader.format(), "png") << name;
    const QImage picture = reader.read();
    ASSERT_EQ(picture.size(), Figure) << name;
    EXPECT_GT(InkShare(picture), 0.02) << name;
  }
  // Only the inputs and the six figures: no temporary files left beside them.
  EXPECT_EQ(folder.Entries().size(), 9u);
}

TEST(PlotCommand, ADashWritesTheSvgToStandardOutputAndOtherEndingsAreRefused) {
  const TemporaryFolder folder;
  const auto hac = folder / "f.HAC";
  EveryBandSet().Write(hac);
  const ProgramRun run = RunVarnholt({"plot", hac.string(), "-o", "-"}, NoDisplay);
  ASSERT_EQ(run.status, 0) << run.err;
  QSvgRenderer renderer(QByteArray::fromStdString(run.out));
  ASSERT_TRUE(renderer.isValid());
  EXPECT_EQ(renderer.viewBox(), QRect(QPoint(0, 0), Figure));

  for (const std::string name : {"out.gif", "out.svg.mp3", "out"}) {
    const ProgramRun refused = RunVarnholt({"plot", hac.string(), "-o", (folder / name).string()}, NoDisplay);
    EXPECT_EQ(refused.status, 2) << name;
    EXPECT_NE(refused.err.find("must end in .svg or .png"), std::string::npos) << refused.err;
  }
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"f.HAC"});
}

TEST(PlotCommand, AnOutputThatCannotBeWrittenFailsWithStatus1AndNoFile) {
  const TemporaryFolder folder;
  const auto hac = folder / "f.HAC";
  HacFixture().Write(hac);
  const std::string target = (folder / "missing" / "out.svg").string();
  const ProgramRun run = RunVarnholt({"plot", hac.string(), "-o", target}, NoDisplay);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(target + ": No such file or directory"), std::string::npos) << run.err;
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"f.HAC"});
}

TEST(PlotCommand, OnAFullDiskTheOldImageStaysAndNothingIsLeft) {
  const TemporaryFolder folder;
  const auto hac = folder / "f.HAC";
  EveryBandSet().Write(hac);
  const SmallFileSystem disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  for (const std::string name : {"old.svg", "old.png"}) {
    test_support::WriteBytes(disk / name, "old");
  }
  disk.Fill("filler");
  for (const std::string name : {"old.svg", "old.png"}) {
    const ProgramRun run = RunVarnholt({"plot", hac.string(), "-o", (disk / name).string()}, NoDisplay);
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_NE(run.err.find((disk / name).string() + ": Disk full"), std::string::npos) << run.err;
    EXPECT_EQ(test_support::FileBytes(disk / name), "old");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk / ""), {}), 3);
}

TEST(PlotCommand, WithoutTheDrawingProgramBesideItPlotFailsWithStatus1) {
  // An installed copy of the drawing program is the one varnholt falls back to.
  const std::filesystem::path installed = std::filesystem::path(VARNHOLT_LIBEXEC_DIR) / "varnholt-plot";
  if (std::filesystem::exists(installed)) GTEST_SKIP() << installed << " is installed on this machine";
  const TemporaryFolder folder;
  const auto lonely = folder / "varnholt";
  std::filesystem::copy_file(VarnholtPath(), lonely);
  const auto hac = folder / "f.HAC";
  HacFixture().Write(hac);
  const ProgramRun run = RunProgram(lonely.string(), {"plot", hac.string(), "-o", (folder / "out.png").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find((folder / "varnholt-plot").string() + ": cannot start"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(folder / "out.png"));
}

}  // namespace
}  // namespace varnholt::cli::test
