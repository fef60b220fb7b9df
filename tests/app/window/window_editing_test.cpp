// SPDX-License-Identifier: GPL-3.0-or-later
// The grids' click events and the level scroll bar writing the active table.
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "app/toolkit/string_grid.h"
#include "tests/app/window/window_fixture.h"

using namespace varnholt;
using namespace varnholt::ui;

namespace {

// These tests drive two grids and the level scroll bar with simulated mouse and keyboard input,
// then read the cell texts back to see which table was written. A grid becomes the active one when
// a click completes or a key moves its current cell, and a later scroll bar move writes the level
// into that grid's selection. The helpers here read body rows as text, so a test can check the
// written cells as well as the ones that must stay empty.
QStringList RowTexts(const WindowFixture& fixture, const char* grid, int row) {
  QStringList cells;
  for (int column = 1; column <= BandCount; ++column) {
    cells << fixture.Cell(grid, column, row);
  }
  return cells;
}

// Stops at the first cell with text. Only the rows from MaxOutputRow to LowRatioRow are read, so
// the frequency header row, which has text from the start, doesn't count.
bool BodyIsEmpty(const WindowFixture& fixture, const char* grid) {
  for (int row = MaxOutputRow; row <= LowRatioRow; ++row) {
    for (const QString& cell : RowTexts(fixture, grid, row)) {
      if (!cell.isEmpty()) {
        return false;
      }
    }
  }
  return true;
}

const QString Left = QStringLiteral("leftGrid");
const QString Right = QStringLiteral("rightGrid");

}  // namespace

class WindowEditingTest : public QObject {
  Q_OBJECT

 private slots:
  // The level is probed once while the button is still down and again after release, which shows
  // that the release, not the press or the move, chooses the grid.
  void aDragGivesOneClickAtReleaseAndChoosesThatGrid() {
    WindowFixture fixture;
    auto* grid = fixture.Find<StringGrid>("leftGrid");
    QSignalSpy clicks(grid, &StringGrid::Click);
    QWidget* viewport = grid->viewport();
    const QPoint from = CellCentre(grid, 2, HighGainRow);
    const QPoint to = CellCentre(grid, 5, HighGainRow);

    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, to);
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(fixture.GridTheLevelEdits(), QString());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);

    QCOMPARE(clicks.count(), 1);
    QCOMPARE(fixture.GridTheLevelEdits(), Left);
    QCOMPARE(grid->FirstSelectedColumn(), 2);
    QCOMPARE(grid->LastSelectedColumn(), 5);
    QCOMPARE(grid->CurrentRow(), static_cast<int>(HighGainRow));

    // Pressing and releasing on the same cell makes this drag a plain click.
    Drag(fixture.Find<StringGrid>("rightGrid"), 1, 1, 1, 1);
    QCOMPARE(fixture.GridTheLevelEdits(), Right);
    QCOMPARE(grid->LastSelectedColumn(), 5);  // the left grid keeps its selection
  }

  void headerClicksChangeNothing() {
    WindowFixture fixture;
    auto* grid = fixture.Find<StringGrid>("rightGrid");
    Drag(grid, 3, KneeRow, 4, KneeRow);
    // Clicking the left grid last makes it the active one, so a header click on the right grid
    // that counted as a choice would show up below.
    Drag(fixture.Find<StringGrid>("leftGrid"), 1, 1, 1, 1);
    QCOMPARE(fixture.GridTheLevelEdits(), Left);

    QHeaderView* top = grid->horizontalHeader();
    QHeaderView* side = grid->verticalHeader();
    // Sections count from 0, so section 6 heads table column 7, outside the selected columns 3 to
    // 4; the 5 pixels put the click inside the section instead of on its edge.
    QTest::mouseClick(top->viewport(), Qt::LeftButton, {},
                      QPoint(top->sectionViewportPosition(6) + 5, top->height() / 2));
    QTest::mouseClick(side->viewport(), Qt::LeftButton, {},
                      QPoint(side->width() / 2, side->sectionViewportPosition(1) + 5));
    QCoreApplication::processEvents();

    QCOMPARE(fixture.GridTheLevelEdits(), Left);
    QCOMPARE(grid->FirstSelectedColumn(), 3);
    QCOMPARE(grid->LastSelectedColumn(), 4);
    QCOMPARE(grid->CurrentRow(), static_cast<int>(KneeRow));
  }

  void theScrollBarDoesNothingBeforeAGridIsClicked() {
    WindowFixture fixture;
    fixture.Find<QScrollBar>("levelBar")->setValue(-60);
    QVERIFY(BodyIsEmpty(fixture, "leftGrid"));
    QVERIFY(BodyIsEmpty(fixture, "rightGrid"));
  }

  void scrollEditsLandInTheSelectionOfTheActiveTableOnly() {
    WindowFixture fixture;
    auto* right = fixture.Find<StringGrid>("rightGrid");
    auto* scrollBar = fixture.Find<QScrollBar>("levelBar");
    Drag(fixture.Find<StringGrid>("leftGrid"), 7, MaxOutputRow, 9, MaxOutputRow);
    // The drag covers several rows, but the writes follow the current cell's row, where the press
    // landed.
    Drag(right, 2, HighGainRow, 5, LowGainRow);  // the current cell stays in row 2

    QSignalSpy shown(right->model(), &QAbstractItemModel::dataChanged);
    // The bar runs negative: position -30 is level 30.
    scrollBar->setValue(-30);

    const QStringList highGains{"", "30", "30", "30", "30", "", "", "", "", "", "", "", "", "", "", ""};
    QCOMPARE(RowTexts(fixture, "rightGrid", HighGainRow), highGains);
    // Writing the gain also puts NA in the ratio rows of the selected columns 2 to 5, while column
    // 6 and the dragged-over L-Gain row stay empty.
    QCOMPARE(fixture.Cell("rightGrid", 2, HighRatioRow), QStringLiteral("NA"));
    QCOMPARE(fixture.Cell("rightGrid", 5, LowRatioRow), QStringLiteral("NA"));
    QCOMPARE(fixture.Cell("rightGrid", 6, HighRatioRow), QString());
    QCOMPARE(fixture.Cell("rightGrid", 3, LowGainRow), QString());
    QVERIFY(BodyIsEmpty(fixture, "leftGrid"));
    // The grid is told about the written columns.
    QCOMPARE(shown.count(), 1);
    const QModelIndex from = shown[0][0].toModelIndex();
    const QModelIndex to = shown[0][1].toModelIndex();
    // Model indexes are one less than table columns and rows, so columns 1 to 4 here are table
    // columns 2 to 5.
    QVERIFY(from.column() <= 1 && to.column() >= 4 && from.row() <= HighRatioRow - 1);

    scrollBar->setValue(-100);  // H-Gain stops at 40
    QCOMPARE(fixture.Cell("rightGrid", 4, HighGainRow), QStringLiteral("40"));
  }

  void aKeyboardMoveInAGridAlsoChoosesIt() {
    WindowFixture fixture;
    auto* grid = fixture.Find<StringGrid>("rightGrid");
    grid->setFocus();
    // The key moves the current cell from column 1 to column 2 in the first body row, which is
    // where the 90 is expected.
    QTest::keyClick(grid, Qt::Key_Right);
    fixture.Find<QScrollBar>("levelBar")->setValue(-90);
    QCOMPARE(fixture.Cell("rightGrid", 2, MaxOutputRow), QStringLiteral("90"));
    QVERIFY(BodyIsEmpty(fixture, "leftGrid"));
  }
};

QTEST_MAIN(WindowEditingTest)
#include "window_editing_test.moc"
