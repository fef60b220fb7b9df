// SPDX-License-Identifier: GPL-3.0-or-later
#include <QStyleOptionSlider>
#include <QtTest>
#include <memory>

#include "app/toolkit/labeled_edit.h"
#include "app/toolkit/level_scroll_bar.h"

using namespace varnholt::ui;

namespace {

// Exercises a vertical level scroll bar and a line edit that carries its own label, using setters
// as well as simulated keys and mouse. A fresh parent window is made before each test and
// destroyed after it, which also deletes the widgets that tests create with new and do not delete
// themselves. Signal spies are attached once a widget is in its starting state, and the bar's
// reported positions are flattened into one list, so a single comparison checks values, order and
// the absence of extra signals. Tests that click on parts of the bar need it shown with a fixed
// geometry first.
QList<int> Positions(const QSignalSpy& spy) {
  QList<int> positions;
  for (const QList<QVariant>& call : spy) {
    positions << call.at(0).toInt();
  }
  return positions;
}

// Rebuilds the style option by hand, because QScrollBar keeps its own initStyleOption protected.
// Range, position and steps all feed the layout, so a forgotten field would put the thumb in the
// wrong place. The result is in the bar's own coordinates, as QTest's mouse calls expect.
QRect PartOf(LevelScrollBar& bar, QStyle::SubControl part) {
  QStyleOptionSlider option;
  option.initFrom(&bar);
  option.orientation = bar.orientation();
  option.minimum = bar.minimum();
  option.maximum = bar.maximum();
  option.sliderPosition = bar.sliderPosition();
  option.sliderValue = bar.value();
  option.singleStep = bar.singleStep();
  option.pageStep = bar.pageStep();
  option.upsideDown = bar.invertedAppearance();
  return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
}

}  // namespace

class LevelWidgetsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    window_ = std::make_unique<QWidget>();
    window_->resize(300, 300);
  }
  void cleanup() { window_.reset(); }

  void scrollBarStartsAtBottomOfItsRange() {
    // A bar on the stack is destroyed before cleanup runs and removes itself from its parent, so
    // the window does not delete it a second time.
    LevelScrollBar bar(window_.get());
    QCOMPARE(bar.orientation(), Qt::Vertical);
    // The minimum lies at the top of an uninverted vertical bar, so moving up lowers the value:
    // the top is -130 and the bottom 0.
    QCOMPARE(bar.minimum(), -130);
    QCOMPARE(bar.maximum(), 0);
    QCOMPARE(bar.value(), 0);
    QCOMPARE(bar.singleStep(), 1);
    QCOMPARE(bar.pageStep(), 1);
    QVERIFY(!bar.invertedAppearance());
    QCOMPARE(bar.focusPolicy(), Qt::StrongFocus);
  }

  void scrollBarKeysMoveByOneAndReachBothEnds() {
    auto* bar = new LevelScrollBar(window_.get());
    QSignalSpy changes(bar, &LevelScrollBar::Change);
    QTest::keyClick(bar, Qt::Key_Up);
    QTest::keyClick(bar, Qt::Key_PageUp);
    QTest::keyClick(bar, Qt::Key_Down);
    QTest::keyClick(bar, Qt::Key_Home);
    QTest::keyClick(bar, Qt::Key_Up);  // already at the top: no change
    QTest::keyClick(bar, Qt::Key_End);
    // From 0, Up gives -1, Page Up -2 because the page step is also 1, Down -1, Home -130 and End
    // 0. The Up pressed at the top adds nothing, so six keys make five signals.
    QCOMPARE(Positions(changes), (QList<int>{-1, -2, -1, -130, 0}));
  }

  void scrollBarChangesOnlyOnRealChanges() {
    LevelScrollBar bar(window_.get());
    QSignalSpy changes(&bar, &LevelScrollBar::Change);
    // The bar already stands at 0, so this call must stay silent.
    bar.setValue(0);
    bar.setValue(-200);  // clamps to the top
    // The clamped call before it has already left the bar at -130, so this one is silent too.
    bar.setValue(-130);
    bar.setValue(-5);
    QCOMPARE(Positions(changes), (QList<int>{-130, -5}));
  }

  void scrollBarArrowAndTrackClicksMoveByOne() {
    auto* bar = new LevelScrollBar(window_.get());
    // The size must be set before any part is located, since the style derives the part rectangles
    // from it.
    bar->setGeometry(10, 8, 17, 222);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QSignalSpy changes(bar, &LevelScrollBar::Change);

    QTest::mouseClick(bar, Qt::LeftButton, {}, PartOf(*bar, QStyle::SC_ScrollBarSubLine).center());
    // The thumb has moved since the last click, so the track rectangle is worked out anew; this is
    // the stretch above the thumb.
    QTest::mouseClick(bar, Qt::LeftButton, {}, PartOf(*bar, QStyle::SC_ScrollBarSubPage).center());
    QTest::mouseClick(bar, Qt::LeftButton, {}, PartOf(*bar, QStyle::SC_ScrollBarAddLine).center());
    QCOMPARE(Positions(changes), (QList<int>{-1, -2, -1}));
  }

  void scrollBarThumbDragReportsEachNewPositionAndReachesTop() {
    auto* bar = new LevelScrollBar(window_.get());
    bar->setGeometry(10, 8, 17, 222);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QSignalSpy changes(bar, &LevelScrollBar::Change);

    const QPoint start = PartOf(*bar, QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    const QList<int> steps{10, 10, 30, 0};  // pixels upwards; the 0 repeats the last spot
    QPoint at = start;
    for (int step : steps) {
      // Widget coordinates grow downwards, so subtracting moves up. The offsets from the start are
      // 10, 20, 50 and 50 pixels, and the last repeat must not signal.
      at.ry() -= step;
      QTest::mouseMove(bar, at);
    }
    QTest::mouseMove(bar, QPoint(start.x(), -50));  // far past the top end
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(start.x(), -50));

    const QList<int> positions = Positions(changes);
    // Three of the four loop moves report, and the jump past the top adds the fourth signal; the
    // release at the same spot adds none.
    QCOMPARE(positions.size(), 4);  // one per move that changed the position
    for (int i = 1; i < positions.size(); ++i) {
      QVERIFY(positions[i] < positions[i - 1]);
    }
    QCOMPARE(positions.last(), -130);
    QCOMPARE(bar->value(), -130);
  }

  void labelSitsLeftOfEditCentredOnItsHeight_data() {
    QTest::addColumn<int>("labelWidth");
    QTest::addColumn<int>("top");
    QTest::addColumn<QRect>("labelGeometry");
    // The label ends 3 pixels before the edit, 166 - 3 - 134 = 29, and is centred on its height, 7
    // + (24 - 16) / 2 = 11.
    QTest::newRow("attack") << 134 << 7 << QRect(29, 11, 134, 16);
    QTest::newRow("release") << 150 << 37 << QRect(13, 41, 150, 16);
    QTest::newRow("knee") << 141 << 67 << QRect(22, 71, 141, 16);
  }
  void labelSitsLeftOfEditCentredOnItsHeight() {
    QFETCH(int, labelWidth);
    QFETCH(int, top);
    QFETCH(QRect, labelGeometry);
    LabeledEdit edit(QStringLiteral("Attack Time (Blocks):"), window_.get());
    edit.Place(166, top, 121, 24, labelWidth);
    QCOMPARE(edit.geometry(), QRect(166, top, 121, 24));
    QCOMPARE(edit.EditLabel()->geometry(), labelGeometry);
    // The label is a sibling of the edit rather than its child, because a child would be clipped
    // to the edit's own rectangle.
    QCOMPARE(edit.EditLabel()->parentWidget(), window_.get());
    QCOMPARE(edit.EditLabel()->text(), QStringLiteral("Attack Time (Blocks):"));
    QCOMPARE(edit.EditLabel()->buddy(), &edit);
  }

  void editFiresChangeOnlyWhenTheTextChanges() {
    auto* edit = new LabeledEdit(QStringLiteral("Release Time (Blocks):"), window_.get());
    edit->setText(QStringLiteral("5"));
    // The spy starts after the first text is set, so that change is not counted.
    QSignalSpy changes(edit, &QLineEdit::textChanged);
    edit->setText(QStringLiteral("5"));
    QCOMPARE(changes.size(), 0);
    edit->setText(QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_3);
    QTest::keyClick(edit, Qt::Key_Left);  // moves the cursor, text unchanged
    // One change comes from setting 12 and one from typing 3; End and Left just move the cursor.
    QCOMPARE(changes.size(), 2);
    QCOMPARE(edit->text(), QStringLiteral("123"));
  }

  void deletingTheEditTakesItsLabelAlong() {
    auto* edit = new LabeledEdit(QStringLiteral("Knee Calibration (dB):"), window_.get());
    // QPointer turns null when its object is destroyed. The label's parent window is still alive
    // here, so a null pointer shows that the edit itself removed the label.
    QPointer<QLabel> label = edit->EditLabel();
    delete edit;
    QVERIFY(label.isNull());
  }

 private:
  std::unique_ptr<QWidget> window_;
};

QTEST_MAIN(LevelWidgetsTest)
#include "level_widgets_test.moc"
