// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt testbox -o: the sheet as PNG, SVG and PDF, read back; the
// figures still printed; a name it cannot write refused before measuring;
// figures the drawing program cannot read.
#include <gtest/gtest.h>

#include <QColor>
#include <QSvgRenderer>
#include <fstream>
#include <iterator>

#include "tests/cli/hac_fixture.h"
#include "tests/cli/picture_run.h"
#include "tests/cli/program_run.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::testbox::test {

using cli::test::ProgramRun;
using cli::test::RunVarnholt;

namespace {

class SheetPicture : public ::testing::Test {
 protected:
  void SetUp() override { cli::test::EveryBand("10", "100", "25").Write(hac_); }

  ProgramRun Draw(const std::string& name) {
    return RunVarnholt({"testbox", hac_.string(), "-o", (folder_ / name).string()}, cli::test::NoDisplay);
  }

  test_support::TemporaryFolder folder_;
  const std::filesystem::path hac_ = folder_ / "fitting.HAC";
};

// Pixels close to the colour an ear's curve and figures are drawn in.
int PixelsNear(const QImage& image, const QColor& colour) {
  int count = 0;
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) < 40) {
        ++count;
      }
    }
  }
  return count;
}

TEST_F(SheetPicture, DrawnAsPngSvgAndPdfWithTheFiguresPrinted) {
  const ProgramRun png = Draw("sheet.png");
  ASSERT_EQ(png.status, 0) << png.err;
  EXPECT_NE(png.out.find("HFA-OSPL90"), std::string::npos);  // the text sheet as without -o
  const QImage image = cli::test::ReadImage(folder_ / "sheet.png");
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width() * 1754, image.height() * 1240);  // A4 upright
  EXPECT_GT(PixelsNear(image, QColor("#c0262d")), 200);      // the right ear, red
  EXPECT_GT(PixelsNear(image, QColor("#1f4e9c")), 50);       // the left ear's figures, blue

  ASSERT_EQ(Draw("sheet.svg").status, 0);
  QSvgRenderer svg(QString::fromStdString((folder_ / "sheet.svg").string()));
  EXPECT_TRUE(svg.isValid());

  ASSERT_EQ(Draw("sheet.pdf").status, 0);
  std::ifstream in(folder_ / "sheet.pdf", std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdf.find("/MediaBox [0 0 595"), std::string::npos);  // one A4 page
}

TEST_F(SheetPicture, ANameItCannotWriteIsRefusedBeforeMeasuring) {
  const ProgramRun run = Draw("sheet.jpg");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("sheet.jpg"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(folder_ / "sheet.jpg"));
}

// The drawing program's side of the hand-over: figures that do not read are
// one line naming the sheet, and no sheet is written.
TEST_F(SheetPicture, FiguresThatDoNotReadLeaveNoSheet) {
  const std::filesystem::path plot = std::filesystem::path(cli::test::VarnholtPath()).parent_path() / "varnholt-plot";
  const ProgramRun run = cli::test::RunProgram(plot.string(), {"testbox-sheet", "-o", (folder_ / "sheet.png").string()},
                                               cli::test::NoDisplay);  // standard input: nothing
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("sheet.png: the test box's figures do not read"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(folder_ / "sheet.png"));
}

}  // namespace

}  // namespace varnholt::testbox::test
