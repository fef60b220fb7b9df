// The window description: frame, controls, menu, accessible names, tab order.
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

class WindowControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void theFrameIsFixedAroundTheClientArea() {
    WindowFixture fixture;
    QCOMPARE(fixture.window->windowTitle(), QStringLiteral("Varnholt Compression 1.00"));
    QCOMPARE(fixture.window->objectName(), QStringLiteral("DarizURO"));
    QCOMPARE(fixture.window->centralWidget()->size(), QSize(1638, 344));
    QCOMPARE(fixture.window->minimumSize(), fixture.window->maximumSize());
    QCOMPARE(fixture.window->height(), 344 + fixture.window->menuBar()->height());
    QVERIFY(!fixture.window->windowIcon().isNull());
    const QPoint screenCentre = fixture.window->screen()->availableGeometry().center();
    QVERIFY((fixture.window->frameGeometry().center() - screenCentre).manhattanLength() <= 4);

    auto* panel = fixture.Find<QFrame>("panel1");
    QCOMPARE(panel->frameShape(), QFrame::Panel);
    QCOMPARE(panel->frameShadow(), QFrame::Raised);
    QCOMPARE(panel->lineWidth(), 1);
  }

  void controlsSitWhereTheyBelong_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    const QString client = QStringLiteral("ClientArea");
    const QString panel = QStringLiteral("panel1");
    QTest::newRow("panel") << "panel1" << client << QRect(6, 244, 1624, 100) << QString();
    QTest::newRow("left grid") << "LGrid" << client << QRect(8, 49, 800, 181) << QString();
    QTest::newRow("right grid") << "RGrid" << client << QRect(833, 49, 800, 181) << QString();
    QTest::newRow("scroll bar") << "ScrollBar1" << client << QRect(810, 8, 17, 222) << QString();
    QTest::newRow("mute") << "Button3" << panel << QRect(583, 8, 121, 25) << "Mute";
    QTest::newRow("0 dB") << "Button4" << panel << QRect(710, 8, 121, 25) << "0 dB Gain";
    QTest::newRow("read gains") << "Button1" << panel << QRect(456, 39, 121, 25) << "Read Gain Values";
    QTest::newRow("program") << "Button2" << panel << QRect(456, 8, 121, 25) << "Program Values";
    QTest::newRow("tx function") << "Button5" << panel << QRect(583, 39, 121, 25) << "Read Tx Function";
    QTest::newRow("tx in use") << "Button6" << panel << QRect(710, 39, 121, 25) << "Read Tx in Use";
    QTest::newRow("knees") << "Button7" << panel << QRect(837, 39, 121, 25) << "Knee Values";
    QTest::newRow("magnitudes") << "Button8" << panel << QRect(964, 39, 121, 25) << "Input Magnitudes";
    QTest::newRow("attack/release") << "Button9" << panel << QRect(1091, 39, 120, 25) << "Attack / Release";
    QTest::newRow("attack edit") << "LabeledEdit1" << panel << QRect(166, 7, 121, 24) << "1";
    QTest::newRow("release edit") << "LabeledEdit2" << panel << QRect(166, 37, 121, 24) << "5";
    QTest::newRow("knee edit") << "LabeledEdit3" << panel << QRect(166, 67, 121, 24) << "100";
  }

  void controlsSitWhereTheyBelong() {
    QFETCH(QString, name);
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    WindowFixture fixture;
    auto* widget = fixture.Find<QWidget>(name.toLatin1().constData());
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    QCOMPARE(widget->geometry(), geometry);
    QVERIFY(widget->isVisible());
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      QCOMPARE(button->text(), text);
      QCOMPARE(button->accessibleName(), text);
    } else if (auto* edit = qobject_cast<LabeledEdit*>(widget)) {
      QCOMPARE(edit->text(), text);
      QCOMPARE(edit->accessibleName(), edit->EditLabel()->text());
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      QCOMPARE(label->text(), text);
    } else if (name != QStringLiteral("panel1")) {
      QCOMPARE(widget->accessibleName(), name);
    }
  }

  void editLabelsEndJustLeftOfTheirEdits_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("atLeast");
    QTest::addColumn<QString>("text");
    QTest::newRow("attack") << "LabeledEdit1Label" << QRect(29, 11, 134, 16) << "Attack Time (Blocks):";
    QTest::newRow("release") << "LabeledEdit2Label" << QRect(13, 41, 150, 16) << "Release Time (Blocks):";
    QTest::newRow("knee") << "LabeledEdit3Label" << QRect(22, 71, 141, 16) << "Knee Calibration (dB):";
  }

  // Where the window font needs more room than the description gives, the
  // label grows to the left so that its whole text shows.
  void editLabelsEndJustLeftOfTheirEdits() {
    QFETCH(QString, name);
    QFETCH(QRect, atLeast);
    QFETCH(QString, text);
    WindowFixture fixture;
    auto* label = fixture.Find<QLabel>(name.toLatin1().constData());
    QCOMPARE(label->parentWidget()->objectName(), QStringLiteral("panel1"));
    QCOMPARE(label->text(), text);
    QCOMPARE(label->geometry().right(), atLeast.right());
    QCOMPARE(label->y(), atLeast.y());
    QCOMPARE(label->height(), atLeast.height());
    QVERIFY(label->width() >= atLeast.width());
    QVERIFY(label->width() >= label->sizeHint().width());
  }

  void labelsAreBoldArialInTheirColours_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);
    const QColor maroon(128, 0, 0);
    QTest::newRow("status") << "Label1" << QPoint(8, 0) << QString() << red;
    QTest::newRow("left ear") << "Label2" << QPoint(8, 36) << "Left Ear:" << blue;
    QTest::newRow("right ear") << "Label3" << QPoint(833, 36) << "Right Ear:" << red;
    QTest::newRow("block time") << "Label4" << QPoint(290, 13) << "(5.3ms/Block)" << blue;
    QTest::newRow("dsp values") << "Label6" << QPoint(386, 45) << "DSP Values:" << blue;
    QTest::newRow("scroll hint") << "Label7" << QPoint(627, 8) << "Use this Scroll Bar to set values:"
                                 << maroon;
    QTest::newRow("mouse hint") << "Label8" << QPoint(833, 8)
                                << "Use mouse to select multiple columns in a Row to set all equal values"
                                << maroon;
  }

  void labelsAreBoldArialInTheirColours() {
    QFETCH(QString, name);
    QFETCH(QPoint, place);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    WindowFixture fixture;
    auto* label = fixture.Find<QLabel>(name.toLatin1().constData());
    QCOMPARE(label->pos(), place);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->palette().color(QPalette::WindowText), colour);
    QCOMPARE(label->font().family(), QStringLiteral("Arial"));
    QCOMPARE(label->font().pixelSize(), 11);
    QVERIFY(label->font().bold());
    QVERIFY(label->width() >= label->sizeHint().width());  // the whole text shows
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
    QCOMPARE(accessible->text(QAccessible::Name), text);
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
    QCOMPARE(top[1]->menu()->actions()[0], fixture.Find<QAction>("DLLVersion1"));
  }

  void tabVisitsTheControlsInOrderAndComesBack() {
    WindowFixture fixture;
    fixture.Find<QWidget>("Button3")->setFocus();
    QStringList visited;
    for (int i = 0; i < 16; ++i) {
      QWidget* focused = QApplication::focusWidget();
      QVERIFY(focused != nullptr);
      visited << focused->objectName();
      QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(visited, (QStringList{"Button3", "Button4", "Button1", "LabeledEdit1", "LabeledEdit2",
                                   "Button2", "Button5", "Button6", "Button7", "Button8",
                                   "LabeledEdit3", "Button9", "LGrid", "RGrid", "ScrollBar1",
                                   "Button3"}));
  }
};

QTEST_MAIN(WindowControlsTest)
#include "window_controls_test.moc"
