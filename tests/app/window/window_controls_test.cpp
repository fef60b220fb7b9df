// SPDX-License-Identifier: GPL-3.0-or-later
// The window: frame, controls, menu, accessible names, tab order.
#include <QAccessible>
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "app/toolkit/labeled_edit.h"
#include "tests/app/window/window_fixture.h"

using namespace varnholt::ui;

namespace {

// The window's controls: every widget placed on the client area or the panel,
// the panel included.
QList<QWidget*> Controls(const CompressorWindow& window) {
  QList<QWidget*> controls;
  for (const char* parent : {"clientArea", "panel"}) {
    const auto* holder = window.findChild<QWidget*>(QString::fromLatin1(parent));
    controls << holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  }
  return controls;
}

QRect InWindow(const CompressorWindow& window, const QWidget& control) {
  return {control.mapTo(&window, QPoint(0, 0)), control.size()};
}

}  // namespace

class WindowControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void theWindowIsCentredAndCanGrowButNotShrink() {
    WindowFixture fixture;
    CompressorWindow& window = *fixture.window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Varnholt Compression 1.00"));
    QVERIFY(!window.windowIcon().isNull());
    QCOMPARE(window.size(), QSize(1638, 344 + window.menuBar()->height()));
    QCOMPARE(window.minimumSize(), window.size());
    QVERIFY(window.maximumWidth() > window.width() && window.maximumHeight() > window.height());
    QVERIFY(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    const QPoint screenCentre = window.screen()->availableGeometry().center();
    QVERIFY((window.frameGeometry().center() - screenCentre).manhattanLength() <= 4);
  }

  // Maximising (here: growing to a large screen's size) leaves every control
  // where it was, at the size it had.
  void growingTheWindowMovesAndResizesNoControl() {
    WindowFixture fixture;
    const QList<QWidget*> controls = Controls(*fixture.window);
    QList<QRect> before;
    for (QWidget* control : controls) {
      before << InWindow(*fixture.window, *control);
    }
    fixture.window->resize(2400, 1200);
    QCOMPARE(fixture.window->size(), QSize(2400, 1200));
    for (qsizetype i = 0; i < controls.size(); ++i) {
      QCOMPARE(InWindow(*fixture.window, *controls[i]), before[i]);
    }
  }

  void everyControlIsVisibleInsideTheWindowAndNoTwoOverlap() {
    WindowFixture fixture;
    const QList<QWidget*> controls = Controls(*fixture.window);
    QCOMPARE(controls.size(), 26);  // 7 labels, 3 edit labels, 3 edits, 9 buttons, 2 grids, the bar, the panel
    const QRect client(fixture.window->centralWidget()->mapTo(fixture.window.get(), QPoint(0, 0)),
                       QSize(1638, 344));
    for (QWidget* control : controls) {
      const QRect place = InWindow(*fixture.window, *control);
      QVERIFY2(control->isVisible() && !place.isEmpty(), qPrintable(control->objectName()));
      QVERIFY2(client.contains(place), qPrintable(control->objectName()));
      if (auto* label = qobject_cast<QLabel*>(control); label != nullptr && !label->text().isEmpty()) {
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(control->objectName()));
      }
    }
    for (QWidget* first : controls) {
      for (QWidget* second : controls) {
        const bool holds = first->isAncestorOf(second) || second->isAncestorOf(first);
        if (first != second && !holds) {
          QVERIFY2(!InWindow(*fixture.window, *first).intersects(InWindow(*fixture.window, *second)),
                   qPrintable(first->objectName() + QStringLiteral(" overlaps ") + second->objectName()));
        }
      }
    }
  }

  // What a screen reader says for each control, and the texts on screen.
  void controlsCarryTheirTextsAndNamesForPeople_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("spokenName");
    const auto both = [](const char* row, const char* name, const char* text) {
      QTest::newRow(row) << name << text << text;
    };
    QTest::newRow("left grid") << "leftGrid" << QString() << "Left ear table";
    QTest::newRow("right grid") << "rightGrid" << QString() << "Right ear table";
    QTest::newRow("level bar") << "levelBar" << QString() << "Level";
    QTest::newRow("panel") << "panel" << QString() << "DSP controls";
    QTest::newRow("client area") << "clientArea" << QString() << "Compressor settings";
    QTest::newRow("status label") << "statusLabel" << QString() << QString();
    both("left ear", "leftEarLabel", "Left Ear:");
    both("right ear", "rightEarLabel", "Right Ear:");
    both("block time", "blockTimeLabel", "(5.3ms/Block)");
    both("dsp values", "dspValuesLabel", "DSP Values:");
    both("level hint", "levelHintLabel", "Use this Scroll Bar to set values:");
    both("selection hint", "selectionHintLabel",
         "Use mouse to select multiple columns in a Row to set all equal values");
    both("attack label", "attackEditLabel", "Attack Time (Blocks):");
    both("release label", "releaseEditLabel", "Release Time (Blocks):");
    both("knee label", "kneeCalibrationEditLabel", "Knee Calibration (dB):");
    both("mute", "muteButton", "Mute");
    both("0 dB", "unityGainButton", "0 dB Gain");
    both("read gains", "readGainsButton", "Read Gain Values");
    both("program", "programButton", "Program Values");
    both("tx function", "readTxFunctionButton", "Read Tx Function");
    both("tx in use", "readTxInUseButton", "Read Tx in Use");
    both("knees", "readKneesButton", "Knee Values");
    both("magnitudes", "readInputMagnitudesButton", "Input Magnitudes");
    both("attack/release", "readAttackReleaseButton", "Attack / Release");
    QTest::newRow("attack edit") << "attackEdit" << "1" << "Attack Time (Blocks):";
    QTest::newRow("release edit") << "releaseEdit" << "5" << "Release Time (Blocks):";
    QTest::newRow("knee edit") << "kneeCalibrationEdit" << "100" << "Knee Calibration (dB):";
  }

  void controlsCarryTheirTextsAndNamesForPeople() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, spokenName);
    WindowFixture fixture;
    auto* widget = fixture.Find<QWidget>(control.toLatin1().constData());
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      QCOMPARE(button->text(), text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      QCOMPARE(edit->text(), text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      QCOMPARE(label->text(), text);
    }
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->text(QAccessible::Name), spokenName);
  }

  void theMenuHasItsItemsAndNoShortcuts() {
    WindowFixture fixture;
    const QList<QAction*> top = fixture.window->menuBar()->actions();
    QCOMPARE(top.size(), 2);
    QCOMPARE(top[0]->text(), QStringLiteral("&Settings"));
    QCOMPARE(top[1]->text(), QStringLiteral("Help"));

    QStringList settings;
    for (QAction* item : top[0]->menu()->actions()) {
      settings << (item->isSeparator() ? QStringLiteral("-") : item->text());
      QVERIFY(item->shortcut().isEmpty());
    }
    QCOMPARE(settings, (QStringList{"Sampling Rate:    24000 Hz", "-", "Save Current Configuration",
                                    "Load Configuration", "-", "&Exit"}));
    QCOMPARE(top[1]->menu()->actions().size(), 1);
    QCOMPARE(top[1]->menu()->actions()[0]->text(), QStringLiteral("DLL Version"));
    QCOMPARE(top[1]->menu()->actions()[0], fixture.Find<QAction>("dllVersionItem"));
  }

  void tabVisitsTheControlsInOrderAndComesBack() {
    WindowFixture fixture;
    fixture.Find<QWidget>("muteButton")->setFocus();
    QStringList visited;
    for (int i = 0; i < 16; ++i) {
      QWidget* focused = QApplication::focusWidget();
      QVERIFY(focused != nullptr);
      visited << focused->objectName();
      QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(visited, (QStringList{"muteButton", "unityGainButton", "readGainsButton", "attackEdit", "releaseEdit",
                                   "programButton", "readTxFunctionButton", "readTxInUseButton", "readKneesButton", "readInputMagnitudesButton",
                                   "kneeCalibrationEdit", "readAttackReleaseButton", "leftGrid", "rightGrid", "levelBar",
                                   "muteButton"}));
  }
};

QTEST_MAIN(WindowControlsTest)
#include "window_controls_test.moc"
