// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, shutdown and the DLL version box.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <bit>

#include "dsp/param_block.h"
#include "tests/app/window/window_fixture.h"

using namespace varnholt;
using namespace varnholt::ui;

namespace {

// Runs the window's start-up with the process's current directory set to folder.
class CurrentDirectory {
 public:
  // The old path is read in the initializer, before the body changes the directory.
  explicit CurrentDirectory(const QString& folder) : previous_(QDir::currentPath()) {
    QDir::setCurrent(folder);
  }
  // The current directory belongs to the whole process, so it is put back for the tests that
  // follow.
  ~CurrentDirectory() { QDir::setCurrent(previous_); }

 private:
  QString previous_;
};

// Builds the length-prefixed form expected in the Initialize call: one count byte, then the path
// without a terminator. "/ab" becomes 3, '/', 'a', 'b'. The count fits paths of up to 255 bytes.
std::vector<unsigned char> Prefixed(const std::string& path) {
  std::vector<unsigned char> bytes(path.begin(), path.end());
  bytes.insert(bytes.begin(), static_cast<unsigned char>(path.size()));
  return bytes;
}

}  // namespace

// Each slot builds its own window on its own recording port, so no state carries over between
// tests. A slot ending in _data supplies the rows for the slot of the same name, which runs once
// per row.
class WindowLifecycleTest : public QObject {
  Q_OBJECT

 private slots:
  void startUpSendsOnlyInitializeWithTheProgramPath_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expectedPath");
    // Static, because the folder has to outlive this function: the rows are used after it returns.
    static QTemporaryDir temporary;
    // Symbolic links are resolved so that the expected text matches the path read back from the
    // current directory.
    const QString folder = QDir(temporary.path()).canonicalPath();
    QTest::newRow("a folder") << folder << folder + QStringLiteral("/Zidezi200_DevudadAdudadevar.OUT");
    // The separator is added even when the folder already ends in one, hence the two slashes for
    // the root.
    QTest::newRow("the root") << QStringLiteral("/") << QStringLiteral("//Zidezi200_DevudadAdudadevar.OUT");
  }

  void startUpSendsOnlyInitializeWithTheProgramPath() {
    QFETCH(QString, folder);
    QFETCH(QString, expectedPath);
    // Declared before the fixture, so the directory is set when the window starts and is restored
    // only after the window is gone.
    const CurrentDirectory current(folder);
    WindowFixture fixture;

    const auto& calls = fixture.dsp.Calls();
    QCOMPARE(fixture.dsp.CallTexts().size(), 1u);
    QCOMPARE(calls[0].kind, recording::CallKind::Initialize);
    QCOMPARE(calls[0].bytes, Prefixed(expectedPath.toStdString()));
    fixture.Find<QAction>("saveConfigurationItem")->trigger();  // the dialogs open in that folder
    QCOMPARE(fixture.prompts.folders, QStringList{folder});
  }

  void startUpSetsTheStartValuesAndTexts() {
    WindowFixture fixture;
    QCOMPARE(fixture.Find<QLabel>("statusLabel")->text(), QString());
    QCOMPARE(fixture.Find<QLineEdit>("kneeCalibrationEdit")->text(), QStringLiteral("100"));
    QCOMPARE(fixture.Find<QAction>("samplingRateItem")->text(),
             QStringLiteral("Sampling Rate:    24000 Hz"));
    QCOMPARE(fixture.Cell("leftGrid", 1, FreqRow), QStringLiteral("750"));
    QCOMPARE(fixture.Cell("rightGrid", 16, FreqRow), QStringLiteral("12000"));
    QCOMPARE(fixture.Cell("rightGrid", 0, LowRatioRow), QStringLiteral("L-CR"));
    QCOMPARE(fixture.Cell("leftGrid", 5, HighGainRow), QString());
    // This moves the level bar, but with no table chosen nothing is written, so the block read
    // next still comes from the start values.
    QCOMPARE(fixture.GridTheLevelEdits(), QString());  // no table chosen yet
    // The empty knee of band 1 goes out as 0 dB plus the calibration.
    QCOMPARE(fixture.ProgramValues().at(KneeWord(Ear::Left, 0)), std::bit_cast<std::uint32_t>(LevelFactor(100)));
    QVERIFY(fixture.prompts.shown.isEmpty());
  }

  void aMissingLibraryIsReportedAndStartUpGoesOn() {
    // A name that cannot be loaded replaces the fixture's default, so the presence check fails;
    // the Initialize call and the visible window show that start-up continued.
    WindowFixture fixture("libvarnholt-no-such-library.so");
    QCOMPARE(fixture.prompts.shown,
             QStringList{QStringLiteral("Message: Error Loading KorrinInterface DLL Library")});
    QCOMPARE(fixture.dsp.Calls().size(), 1u);
    QCOMPARE(fixture.dsp.Calls()[0].kind, recording::CallKind::Initialize);
    QVERIFY(fixture.window->isVisible());
  }

  void everyCloseStopsTheTimerAndClosesTheLinkOnce_data() {
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("menu Exit") << true;
    QTest::newRow("close request") << false;
  }

  void everyCloseStopsTheTimerAndClosesTheLinkOnce() {
    QFETCH(bool, byMenu);
    WindowFixture fixture;
    // Drops the Initialize call, leaving Close() as the only call the list may hold.
    fixture.ForgetStartUp();
    if (byMenu) {
      fixture.Find<QAction>("exitItem")->trigger();
    } else {
      QVERIFY(fixture.window->close());
    }
    // Must not add another Close() to the calls compared below.
    fixture.window->close();  // a second request after the window has gone

    QVERIFY(!fixture.window->isVisible());
    QCOMPARE(fixture.dsp.CallTexts(), std::vector<std::string>{"Close()"});
    // The fixture still owns the closed window, so its timer can be looked up.
    auto* timer = fixture.Find<QTimer>("idleTimer");
    QVERIFY(!timer->isActive());
    QCOMPARE(timer->interval(), 0);
    QVERIFY(fixture.prompts.shown.isEmpty());
  }

  void dllVersionShowsTheLibraryTextConverted_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("null");
    QTest::addColumn<QString>("expected");
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this row
    // tells the two conversions apart.
    QTest::newRow("Windows-1252 text") << QByteArray("V\xE9rsion 2.1 \x80") << false
                                       << QStringLiteral("V\u00E9rsion 2.1 \u20AC");
    QTest::newRow("null") << QByteArray() << true << QString();
    // 300 characters go in and the first 255 come out.
    QTest::newRow("cut at 255") << QByteArray(300, 'v') << false << QString(255, u'v');
  }

  void dllVersionShowsTheLibraryTextConverted() {
    QFETCH(QByteArray, version);
    QFETCH(bool, null);
    QFETCH(QString, expected);
    WindowFixture fixture;
    // The null flag is needed because constData() of an empty QByteArray points to an empty
    // string, not to null. The version bytes stay alive until the test ends, past the trigger that
    // reads them.
    fixture.dsp.SetVersionText(null ? nullptr : version.constData());
    fixture.Find<QAction>("dllVersionItem")->trigger();
    QCOMPARE(fixture.prompts.shown, QStringList{QStringLiteral("Message: ") + expected});
  }

  void theSamplingRateItemDoesNothing() {
    WindowFixture fixture;
    // With the start-up call dropped, an empty call list proves that the trigger sent nothing.
    fixture.ForgetStartUp();
    fixture.Find<QAction>("samplingRateItem")->trigger();
    QVERIFY(fixture.dsp.Calls().empty());
    QVERIFY(fixture.prompts.shown.isEmpty());
  }
};

QTEST_MAIN(WindowLifecycleTest)
#include "window_lifecycle_test.moc"
