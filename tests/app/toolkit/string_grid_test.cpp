// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>
#include <memory>
#include <stdexcept>

#include "app/toolkit/header_corner.h"
#include "app/toolkit/string_grid.h"
#include "app/toolkit/grid_sizes.h"
#include "tables/table_layout.h"

using namespace varnholt;
using namespace varnholt::ui;

// Cells are given in table coordinates: (column 1..16, row 1..6).
struct Rect {
  // Both ends are inclusive, so a single cell has equal first and last values. Coordinates start
  // at 1, which leaves the all-zero rectangle free to mean that no valid selection was found.
  int firstColumn, lastColumn, topRow, bottomRow;
  bool operator==(const Rect&) const = default;
};
struct Cell {
  // Column comes first, the reverse of the model's index(row, column). Zero in both fields matches
  // no real cell.
  int column, row;
  bool operator==(const Cell&) const = default;
};

// Registers the types with Qt's meta-type system so that test data columns can store them and
// QFETCH can read them. The macro has to stand at global scope.
Q_DECLARE_METATYPE(Cell)
Q_DECLARE_METATYPE(Rect)

namespace QTest {
// QCOMPARE calls this to print both values when they differ. The test library frees the text with
// delete[], so it must come from qstrdup.
template <>
char* toString(const Rect& rect) {
  return qstrdup(QString("columns %1..%2 rows %3..%4")
                     .arg(rect.firstColumn).arg(rect.lastColumn).arg(rect.topRow).arg(rect.bottomRow)
                     .toUtf8());
}
template <>
char* toString(const Cell& cell) {
  return qstrdup(QString("(%1, %2)").arg(cell.column).arg(cell.row).toUtf8());
}
}  // namespace QTest

class StringGridTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // The grid reads its table while it lives, so the table is created and laid out first. It is
    // replaced here, after cleanup has already destroyed the previous test's grid.
    left_ = std::make_unique<EarTable>();
    // The layout call fills a pair of tables; the grid shows the left one, and the right one just
    // completes the pair.
    right_ = std::make_unique<EarTable>();
    LayOutEarTables(*left_, *right_, 24000.0);
    window_ = std::make_unique<QWidget>();
    window_->resize(900, 300);
    grid_ = new StringGrid(*left_, window_.get());
    grid_->setGeometry(8, 49, 800, 181);
    // A second focusable widget, created after the grid so that it follows it in the tab order.
    next_ = new QLineEdit(window_.get());
    next_->setGeometry(8, 240, 100, 24);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // The spy is attached last, so signals sent during set-up are not counted.
    clicks_ = std::make_unique<QSignalSpy>(grid_, &StringGrid::Click);
  }
  void cleanup() {
    clicks_.reset();
    // Destroying the window also deletes the grid and the line edit, which are its children. Their
    // raw pointers stay stale until the next init.
    window_.reset();
  }

  // Cells keep their whole width and height (40 or 50 by 24, the label
  // column 150), and 1-pixel grid lines come between them.
  void cellsHaveTheirSizesWithGridLinesBetween() {
    for (int column = 1; column <= BandCount; ++column) {
      // The model leaves out the label column and the frequency row, so model indexes are one less
      // than table coordinates: table cell (3, 2) is index(1, 2).
      const QModelIndex cell = grid_->Model().index(0, column - 1);
      grid_->scrollTo(cell);
      QCOMPARE(grid_->visualRect(cell).size(), QSize(column <= 12 ? 40 : 50, 24));
      if (column < BandCount) {  // the next cell starts after one line
        // Both positions are read after the same scroll, so the scroll offset cancels out. For
        // column 1 the difference is 40 + 1 = 41.
        QCOMPARE(grid_->columnViewportPosition(column),
                 grid_->columnViewportPosition(column - 1) + grid_->visualRect(cell).width() + 1);
      }
    }
    // RowCount also counts the frequency row, which is a header here, so the loop stays within the
    // six model rows and compares each one with the row above.
    for (int row = 1; row < RowCount - 1; ++row) {
      QCOMPARE(grid_->rowViewportPosition(row) - grid_->rowViewportPosition(row - 1), 24 + 1);
    }
    QCOMPARE(grid_->verticalHeader()->width(), 150 + 1);
    QCOMPARE(grid_->horizontalHeader()->height(), 24 + 1);
    // Column 0 is the label column. The full width is 150 + 12 * 40 + 4 * 50 = 830 before grid
    // lines.
    QCOMPARE(CellWidth(0), 150);
    // ColumnCount is one past the last valid column, so the lookup must throw rather than return
    // some width.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, CellWidth(ColumnCount));
  }

  void layoutHasFixedHeadersAndScrollBars() {
    for (QHeaderView* header : {grid_->horizontalHeader(), grid_->verticalHeader()}) {
      QVERIFY(!header->sectionsClickable());
      QVERIFY(!header->sectionsMovable());
      QCOMPARE(header->sectionResizeMode(0), QHeaderView::Fixed);
    }
    QVERIFY(grid_->showGrid());
    QCOMPARE(grid_->editTriggers(), QAbstractItemView::NoEditTriggers);
    // 830 pixels of columns do not fit 800, and the horizontal bar then leaves
    // too little height for the seven rows.
    QVERIFY(grid_->horizontalScrollBar()->isVisible());
    // Seven rows of 24 with a line each take 175 of the 181 pixels, so it is the height lost to
    // the horizontal bar that brings up this one.
    QVERIFY(grid_->verticalScrollBar()->isVisible());
  }

  void startsWithFirstCellCurrentAndSelectedAlone() {
    QCOMPARE(Current(), (Cell{1, 1}));
    QCOMPARE(Selected(), (Rect{1, 1, 1, 1}));
  }

  void headersShowFrequenciesLabelsAndCorner() {
    const EarTableModel& model = grid_->Model();
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("750"));
    QCOMPARE(model.headerData(15, Qt::Horizontal).toString(), QStringLiteral("12000"));
    QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("Max Output (dB SPL)"));
    QCOMPARE(model.headerData(5, Qt::Vertical, Qt::AccessibleTextRole).toString(),
             QStringLiteral("L-CR"));
    // Sections 16 and 6 are one past the last column and row; asking for them gives an invalid
    // value, not an empty string.
    QVERIFY(!model.headerData(16, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(6, Qt::Vertical).isValid());
    const auto* corner = grid_->findChild<HeaderCorner*>();
    QVERIFY(corner != nullptr);
    QCOMPARE(corner->Text(), QStringLiteral("Freq (Hz)"));
    // The corner fills the space where the two headers meet, so its size includes their grid
    // lines.
    QCOMPARE(corner->geometry().size(), QSize(150 + 1, 24 + 1));
  }

  void modelShowsTheCoreTableAndTellsOfChanges() {
    EarTableModel& model = grid_->Model();
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.columnCount(), 16);
    // The table is changed directly, past the model. The new text is visible at once because the
    // model looks it up instead of keeping a copy.
    left_->SetCell(3, HighGainRow, "17");
    QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("17"));
    QCOMPARE(model.data(model.index(1, 2), Qt::AccessibleTextRole).toString(), QStringLiteral("17"));

    QSignalSpy cells(&model, &QAbstractItemModel::dataChanged);
    // The columns are given from high to low; the model must sort them and report columns 3 to 5
    // over all six rows.
    model.CellsChanged(5, 3);
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells[0][0].toModelIndex(), model.index(0, 2));
    QCOMPARE(cells[0][1].toModelIndex(), model.index(5, 4));

    QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
    // Column 0 of the frequency row holds the corner text, which belongs to neither header.
    left_->SetCell(0, FreqRow, "Band (Hz)");
    model.TableChanged();
    // One signal is for the horizontal header and one for the vertical.
    QCOMPARE(headers.size(), 2);
    // The spy still holds the signal from CellsChanged, so the full refresh adds exactly one.
    QCOMPARE(cells.size(), 2);
    QCOMPARE(grid_->findChild<HeaderCorner*>()->Text(), QStringLiteral("Band (Hz)"));
    // A refresh keeps the selection.
    QCOMPARE(Selected(), (Rect{1, 1, 1, 1}));
  }

  void accessibilityExposesCellsAndHeaders() {
    left_->SetCell(2, MaxOutputRow, "110");
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(grid_);
    QVERIFY(grid != nullptr);
    QAccessibleTableInterface* table = grid->tableInterface();
    QVERIFY(table != nullptr);
    QCOMPARE(table->rowCount(), 6);
    QCOMPARE(table->columnCount(), 16);
    QCOMPARE(table->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("110"));
    // An empty cell would be read out as silence, so its name says that it is empty and gives the
    // row label and the band, counted from 1: model column 2 is band 3.
    QCOMPARE(table->cellAt(1, 2)->text(QAccessible::Name), QStringLiteral("empty, H-Gain (dB), band 3"));
    QCOMPARE(table->cellAt(1, 2)->parent(), grid);
    // The top-left corner, before the frequency headers, reads its text.
    QAccessibleInterface* corner = grid->child(0);
    QCOMPARE(corner->text(QAccessible::Name), QStringLiteral("Freq (Hz)"));
    QCOMPARE(corner->role(), QAccessible::ColumnHeader);
    // Children are numbered row by row with the headers included: 0 is the corner, 1 to 16 are the
    // frequencies, and 17 is the first row's label.
    QCOMPARE(grid->indexOfChild(corner), 0);
    QCOMPARE(grid->child(1)->text(QAccessible::Name), QStringLiteral("750"));
    QCOMPARE(grid->child(17)->text(QAccessible::Name), QStringLiteral("Max Output (dB SPL)"));
    QCOMPARE(table->columnDescription(1), QStringLiteral("1500"));
    QCOMPARE(table->rowDescription(3), QStringLiteral("TK Output (dB SPL)"));
  }

  void dragAcrossARowClicksOnceAtReleaseAndKeepsTheCurrentCell() {
    QTest::mousePress(grid_->viewport(), Qt::LeftButton, {}, Centre(2, 3));
    QTest::mouseMove(grid_->viewport(), Centre(3, 3));
    QTest::mouseMove(grid_->viewport(), Centre(5, 3));
    // While the button is down the selection already follows the mouse, but Click waits for the
    // release.
    QCOMPARE(clicks_->size(), 0);
    QCOMPARE(Selected(), (Rect{2, 5, 3, 3}));
    QTest::mouseRelease(grid_->viewport(), Qt::LeftButton, {}, Centre(5, 3));
    QCOMPARE(clicks_->size(), 1);
    QCOMPARE(Current(), (Cell{2, 3}));
    QCOMPARE(Selected(), (Rect{2, 5, 3, 3}));
    QCOMPARE(grid_->selectionModel()->selection().size(), 1);
    // The selection model must name the cell where the drag began, not where it ended: (2, 3) in
    // table terms is index(2, 1).
    QCOMPARE(grid_->selectionModel()->currentIndex(), grid_->Model().index(2, 1));
  }

  void dragBackwardsAndPastTheEdgeScrollsAndClamps() {
    QTest::mousePress(grid_->viewport(), Qt::LeftButton, {}, Centre(5, 2));
    QTest::mouseMove(grid_->viewport(), Centre(3, 2));
    QCOMPARE(Selected(), (Rect{3, 5, 2, 2}));
    // Far right of the grid and below it: the corner follows the nearest
    // cell, and the grid scrolls until band 16 and row 6 come into view.
    const QPoint outside(grid_->viewport()->width() + 40, grid_->viewport()->height() + 40);
    // One move may scroll by just part of the way, so moves repeat until column 16 is reached. The
    // limit of 20 makes a grid that does not scroll fail instead of looping forever, and the
    // shifting x makes each move a new position.
    for (int move = 0; move < 20 && grid_->LastSelectedColumn() < 16; ++move) {
      QTest::mouseMove(grid_->viewport(), outside + QPoint(move, 0));
    }
    QTest::mouseRelease(grid_->viewport(), Qt::LeftButton, {}, outside);
    // The pressed cell (5, 2) stays one corner, and the other is clamped to the last cell, (16,
    // 6).
    QCOMPARE(Selected(), (Rect{5, 16, 2, 6}));
    QCOMPARE(Current(), (Cell{5, 2}));
    QCOMPARE(clicks_->size(), 1);
  }

  void shiftClickMovesOnlyTheSecondCorner() {
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, Centre(4, 5));
    // The current cell (4, 5) stays as one corner and the clicked cell (2, 2) becomes the other,
    // so columns 2 to 4 and rows 2 to 5 are selected.
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, Qt::ShiftModifier, Centre(2, 2));
    QCOMPARE(Current(), (Cell{4, 5}));
    QCOMPARE(Selected(), (Rect{2, 4, 2, 5}));
    QCOMPARE(clicks_->size(), 2);
    // Control does not add a second range; the click starts a new selection as a plain one would.
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, Qt::ControlModifier, Centre(6, 1));
    QCOMPARE(Current(), (Cell{6, 1}));
    QCOMPARE(Selected(), (Rect{6, 6, 1, 1}));
  }

  void keysMoveTheCurrentCellAndClickEachTime_data() {
    QTest::addColumn<QList<int>>("keys");  // key codes; Shift added where flagged
    QTest::addColumn<QList<bool>>("shifted");
    QTest::addColumn<Cell>("current");
    QTest::addColumn<Rect>("selected");
    QTest::addColumn<int>("clicks");
    QTest::newRow("arrows collapse the selection")
        << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Down} << QList<bool>{false, false, false}
        << Cell{3, 2} << Rect{3, 3, 2, 2} << 3;
    // Right moves to (2, 1), which becomes the fixed corner. The three shifted keys then carry the
    // current cell to (4, 2). This is the reverse of a Shift click, where the current cell stays
    // and the other corner moves.
    QTest::newRow("shift keeps the second corner")
        << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down}
        << QList<bool>{false, true, true, true} << Cell{4, 2} << Rect{2, 4, 1, 2} << 4;
    // Two shifted steps reach (3, 1) with columns 1 to 3 selected; a plain Left then goes to (2,
    // 1) and selects it alone.
    QTest::newRow("plain arrow after shift collapses")
        << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Left} << QList<bool>{true, true, false}
        << Cell{2, 1} << Rect{2, 2, 1, 1} << 3;
    // End goes to (16, 1), Down to (16, 2), and the shifted Home to (1, 2), which selects the
    // whole of row 2.
    QTest::newRow("home and end") << QList<int>{Qt::Key_End, Qt::Key_Down, Qt::Key_Home}
                                  << QList<bool>{false, false, true} << Cell{1, 2} << Rect{1, 16, 2, 2}
                                  << 3;
    QTest::newRow("page down") << QList<int>{Qt::Key_PageDown} << QList<bool>{false}
                               << Cell{1, 6} << Rect{1, 1, 6, 6} << 1;
    // Keys that cannot move the current cell must not fire Click, so the count stays 0 after three
    // presses.
    QTest::newRow("no move at the edge fires nothing")
        << QList<int>{Qt::Key_Up, Qt::Key_Left, Qt::Key_Home} << QList<bool>{false, false, false}
        << Cell{1, 1} << Rect{1, 1, 1, 1} << 0;
    QTest::newRow("typing does nothing") << QList<int>{Qt::Key_7, Qt::Key_A, Qt::Key_Space}
                                         << QList<bool>{false, false, false} << Cell{1, 1}
                                         << Rect{1, 1, 1, 1} << 0;
  }
  void keysMoveTheCurrentCellAndClickEachTime() {
    QFETCH(QList<int>, keys);
    QFETCH(QList<bool>, shifted);
    QFETCH(Cell, current);
    QFETCH(Rect, selected);
    QFETCH(int, clicks);
    grid_->setFocus();
    for (int i = 0; i < keys.size(); ++i) {
      QTest::keyClick(grid_, Qt::Key(keys[i]), shifted[i] ? Qt::ShiftModifier : Qt::NoModifier);
    }
    QCOMPARE(Current(), current);
    QCOMPARE(Selected(), selected);
    QCOMPARE(clicks_->size(), clicks);
    // The cell is still empty, so typed characters did not reach the table.
    QCOMPARE(left_->Cell(1, 1), std::string());
  }

  void headerPressesChangeNothing() {
    // Starts from a selection other than the initial one, so a reset would be noticed too. The
    // helper clears the spy, so the count below covers just the header presses.
    SelectByDrag({3, 2}, {4, 3});
    QTest::mouseClick(grid_->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(grid_->columnViewportPosition(5) + 10, 12));
    QTest::mouseClick(grid_->verticalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(20, grid_->rowViewportPosition(4) + 12));
    // A drag that begins on a header and ends over the cells must not select, although its moves
    // and release arrive at the cell area.
    QTest::mousePress(grid_->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 12));
    QTest::mouseMove(grid_->viewport(), Centre(6, 4));
    QTest::mouseRelease(grid_->viewport(), Qt::LeftButton, {}, Centre(6, 4));
    QTest::mouseClick(grid_->findChild<HeaderCorner*>(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(Current(), (Cell{3, 2}));
    QCOMPARE(Selected(), (Rect{3, 4, 2, 3}));
    QCOMPARE(clicks_->size(), 0);
  }

  void rightClicksSelectNothingAndFireNothing() {
    QTest::mouseClick(grid_->viewport(), Qt::RightButton, {}, Centre(4, 4));
    QTest::mousePress(grid_->viewport(), Qt::RightButton, {}, Centre(2, 2));
    QTest::mouseMove(grid_->viewport(), Centre(5, 2));
    // The moves between a right press and its release must not be taken for a selection drag.
    QTest::mouseRelease(grid_->viewport(), Qt::RightButton, {}, Centre(5, 2));
    QCOMPARE(Current(), (Cell{1, 1}));
    QCOMPARE(Selected(), (Rect{1, 1, 1, 1}));
    QCOMPARE(clicks_->size(), 0);
  }

  // A double click through the platform: press, release, double-click event, release.
  void doubleClickFiresOnceAndItsSecondPressSelectsNothing() {
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, Centre(2, 2));
    const QPoint inWindow = grid_->viewport()->mapTo(window_.get(), Centre(5, 3));
    // Sent to the window rather than the viewport, so Qt delivers the whole sequence itself; the
    // position is therefore in window coordinates. Shift makes the first press extend the
    // selection to (5, 3).
    QTest::mouseDClick(window_->windowHandle(), Qt::LeftButton, Qt::ShiftModifier, inWindow);
    // One click is from the plain press and one from the first half of the double click; the
    // second half adds none.
    QCOMPARE(clicks_->size(), 2);
    QCOMPARE(Current(), (Cell{2, 2}));
    QCOMPARE(Selected(), (Rect{2, 5, 2, 3}));

    // A double-click event sent alone to the viewport. If it were treated as a press, the
    // selection would collapse to (7, 6).
    QMouseEvent secondPress(QEvent::MouseButtonDblClick, Centre(7, 6),
                            grid_->viewport()->mapToGlobal(Centre(7, 6)), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid_->viewport(), &secondPress);
    QTest::mouseRelease(grid_->viewport(), Qt::LeftButton, {}, Centre(7, 6));
    QCOMPARE(clicks_->size(), 2);
    QCOMPARE(Selected(), (Rect{2, 5, 2, 3}));
  }

  void selectionStaysOneRectangle() {
    SelectByDrag({2, 2}, {3, 3});
    QItemSelectionModel* selection = grid_->selectionModel();
    EarTableModel& model = grid_->Model();
    // Adds a second range past the grid's own mouse and key handling, as other code holding the
    // selection model could.
    selection->select(model.index(5, 10), QItemSelectionModel::Select);
    // The grid may correct the selection after select has returned, so the check retries while
    // events run.
    QTRY_COMPARE(selection->selection().size(), 1);
    QCOMPARE(Selected(), (Rect{2, 3, 2, 3}));
    QCOMPARE(Current(), (Cell{2, 2}));

    // A change that leaves one rectangle cornered at the current cell is taken over.
    selection->setCurrentIndex(model.index(4, 7), QItemSelectionModel::ClearAndSelect);
    QTRY_COMPARE(Current(), (Cell{8, 5}));
    QCOMPARE(Selected(), (Rect{8, 8, 5, 5}));
    // Changes made through the selection model fire no Click; that signal stands for user input.
    QCOMPARE(clicks_->size(), 0);

    // Moving only the current cell selects it alone.
    selection->setCurrentIndex(model.index(0, 0), QItemSelectionModel::NoUpdate);
    QTRY_COMPARE(Selected(), (Rect{1, 1, 1, 1}));
    QCOMPARE(Current(), (Cell{1, 1}));
  }

  void takesFocusWhenClickedAndTabLeavesIt() {
    // Focus is placed elsewhere first, so the check after the click shows that the click moved it.
    next_->setFocus();
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, Centre(2, 2));
    QVERIFY(grid_->hasFocus());
    // Tab must leave for the next widget instead of stepping through cells, and the current cell
    // must stay put.
    QTest::keyClick(grid_, Qt::Key_Tab);
    QVERIFY(next_->hasFocus());
    QCOMPARE(Current(), (Cell{2, 2}));
  }

 private:
  // Turns table coordinates into a point in viewport coordinates, which is why the mouse events go
  // to the viewport. The cell has to be in view for a click to land on it.
  QPoint Centre(int column, int row) const {
    return grid_->visualRect(grid_->Model().index(row - 1, column - 1)).center();
  }
  // Selects from one cell to another with the mouse and forgets the click that fires.
  void SelectByDrag(Cell from, Cell to) {
    QTest::mousePress(grid_->viewport(), Qt::LeftButton, {}, Centre(from.column, from.row));
    QTest::mouseMove(grid_->viewport(), Centre(to.column, to.row));
    QTest::mouseRelease(grid_->viewport(), Qt::LeftButton, {}, Centre(to.column, to.row));
    clicks_->clear();
  }
  // The current cell the view shows, checked against the row the grid reports.
  Cell Current() const {
    const QModelIndex shown = grid_->currentIndex();
    // If the view and the grid disagree on the row, the zero cell is returned, which equals no
    // expected cell, so the caller's comparison fails.
    return shown.row() + 1 == grid_->CurrentRow() ? Cell{shown.column() + 1, shown.row() + 1} : Cell{};
  }
  // The selection the view shows, checked against the columns the grid reports.
  Rect Selected() const {
    const QItemSelection shown = grid_->selectionModel()->selection();
    // No range or several ranges give the zero rectangle, so comparing with a real one also checks
    // that the selection is a single block.
    if (shown.size() != 1) {
      return {};
    }
    const QItemSelectionRange& range = shown.constFirst();
    // The range's ends are inclusive and count from 0, so adding 1 to each gives table
    // coordinates.
    const Rect model{range.left() + 1, range.right() + 1, range.top() + 1, range.bottom() + 1};
    const bool sameColumns =
        model.firstColumn == grid_->FirstSelectedColumn() && model.lastColumn == grid_->LastSelectedColumn();
    return sameColumns ? model : Rect{};
  }

  std::unique_ptr<EarTable> left_;
  std::unique_ptr<EarTable> right_;
  std::unique_ptr<QWidget> window_;
  // Owned by the window, as is the line edit below, so neither may be deleted here.
  StringGrid* grid_ = nullptr;
  QLineEdit* next_ = nullptr;
  std::unique_ptr<QSignalSpy> clicks_;
};

QTEST_MAIN(StringGridTest)
#include "string_grid_test.moc"
