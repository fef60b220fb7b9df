// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration menu items: the dialogs, a failing save or load, and a
// load programming the DSP at most once with the loaded state.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <bit>
#include <cmath>
#include <map>

#include "app/toolkit/string_grid.h"
#include "config/hac_file.h"
#include "dsp/param_block.h"
#include "tests/app/window/window_fixture.h"

using namespace varnholt;
using namespace varnholt::ui;

namespace {

// A configuration file of 195 lines: the given cell lines set, the rest empty.
QByteArray FileText(const std::map<int, QByteArray>& cellLines, const QByteArray& attack,
                    const QByteArray& release, const QByteArray& knee) {
  QByteArray text;
  for (int line = 0; line < HacCellLines; ++line) {
    const auto found = cellLines.find(line);
    text += (found == cellLines.end() ? QByteArray() : found->second) + "\r\n";
  }
  return text + attack + "\r\n" + release + "\r\n" + knee + "\r\n";
}

void Write(const QString& path, const QByteArray& text) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// What the window shows, and the knee words a programming sends, which hold
// the knee calibration (not always what its edit shows).
struct WindowState {
  QStringList cells;
  QStringList edits;
  std::vector<std::uint32_t> kneeWords;
  bool operator==(const WindowState&) const = default;
};

// Clicks "Program Values" for the knee words, so compare the calls sent before.
WindowState StateOf(WindowFixture& fixture) {
  WindowState state{fixture.Cells("leftGrid") + fixture.Cells("rightGrid"), {}, {}};
  for (const char* name : {"attackEdit", "releaseEdit", "kneeCalibrationEdit"}) {
    state.edits << fixture.Find<QLineEdit>(name)->text();
  }
  const std::vector<std::uint32_t> block = fixture.ProgramValues();
  if (block.size() == ParamBlockWords) {
    state.kneeWords.assign(block.begin() + KneeWord(Ear::Left, 0), block.begin() + AttackWord);
  }
  return state;
}

// Sets H-Gain of bands 2..4 of the right table and the three edits to something of their own.
void EditSomething(WindowFixture& fixture, int level) {
  Drag(fixture.Find<StringGrid>("rightGrid"), 2, HighGainRow, 4, HighGainRow);
  fixture.Find<QScrollBar>("levelBar")->setValue(-level);
  fixture.Find<QLineEdit>("attackEdit")->setText(QString::number(level));
  fixture.Find<QLineEdit>("kneeCalibrationEdit")->setText(QString::number(level + 1));
}

std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

}  // namespace

class WindowConfigurationTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(folder_.isValid()); }

  void cancellingEitherDialogDoesNothing() {
    WindowFixture fixture;
    EditSomething(fixture, 20);
    const WindowState before = StateOf(fixture);
    fixture.ForgetStartUp();

    fixture.Find<QAction>("saveConfigurationItem")->trigger();
    fixture.Find<QAction>("loadConfigurationItem")->trigger();

    const QString workDir = QDir::currentPath();  // where the window started
    QCOMPARE(fixture.prompts.folders, (QStringList{workDir, workDir}));
    QVERIFY(fixture.prompts.shown.isEmpty());
    QVERIFY(fixture.dsp.Calls().empty());
    QVERIFY(StateOf(fixture) == before);
  }

  void aSaveAndALoadThroughTheMenuRestoreEveryText() {
    WindowFixture fixture;
    EditSomething(fixture, 20);
    const WindowState saved = StateOf(fixture);
    const QString path = folder_.filePath(QStringLiteral("round trip.HAC"));
    fixture.prompts.saveAnswer = path;
    fixture.Find<QAction>("saveConfigurationItem")->trigger();
    QVERIFY(QFile::exists(path));

    EditSomething(fixture, 30);
    QVERIFY(!(StateOf(fixture) == saved));
    fixture.prompts.openAnswer = path;
    QSignalSpy leftShown(fixture.Find<StringGrid>("leftGrid")->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy rightShown(fixture.Find<StringGrid>("rightGrid")->model(), &QAbstractItemModel::dataChanged);
    fixture.Find<QAction>("loadConfigurationItem")->trigger();

    QVERIFY(StateOf(fixture) == saved);
    QVERIFY(!leftShown.isEmpty());
    QVERIFY(!rightShown.isEmpty());
    QVERIFY(fixture.prompts.shown.isEmpty());
    QCOMPARE(fixture.Find<StringGrid>("rightGrid")->model()->index(HighGainRow - 1, 2).data().toString(),
             QStringLiteral("20"));
  }

  void aFailedSaveShowsTheErrorAndChangesNothing_data() {
    QTest::addColumn<QString>("relativePath");
    QTest::newRow("folder missing") << "no such folder/a.HAC";
    QTest::newRow("parent is a file") << "plain file/a.HAC";
  }

  void aFailedSaveShowsTheErrorAndChangesNothing() {
    QFETCH(QString, relativePath);
    Write(folder_.filePath(QStringLiteral("plain file")), "x");
    WindowFixture fixture;
    EditSomething(fixture, 20);
    const WindowState before = StateOf(fixture);
    fixture.ForgetStartUp();

    fixture.prompts.saveAnswer = folder_.filePath(relativePath);
    fixture.Find<QAction>("saveConfigurationItem")->trigger();

    QCOMPARE(fixture.prompts.shown.size(), 1);
    QVERIFY(fixture.prompts.shown[0].startsWith(QStringLiteral("Error: ")));
    QVERIFY(fixture.prompts.shown[0].size() > 7);
    QVERIFY(!QFile::exists(folder_.filePath(relativePath)));
    QVERIFY(fixture.dsp.Calls().empty());
    QVERIFY(StateOf(fixture) == before);
  }

  void aFileThatCannotBeOpenedChangesNothingAndSendsNothing() {
    WindowFixture fixture;
    EditSomething(fixture, 20);
    const WindowState before = StateOf(fixture);
    fixture.ForgetStartUp();

    fixture.prompts.openAnswer = folder_.filePath(QStringLiteral("TEMP.HAF"));
    fixture.Find<QAction>("loadConfigurationItem")->trigger();

    QCOMPARE(fixture.prompts.shown.size(), 1);
    QVERIFY(fixture.prompts.shown[0].startsWith(QStringLiteral("Error: ")));
    QVERIFY(fixture.prompts.shown[0].contains(QStringLiteral("TEMP.HAF")));
    QVERIFY(fixture.dsp.Calls().empty());
    QVERIFY(StateOf(fixture) == before);
  }

  void aLoadChangingTheTimesProgramsOnceWithTheLoadedCalibration() {
    const QString path = folder_.filePath(QStringLiteral("fitting.HAC"));
    Write(path, FileText({{HacLineOf(true, 1, KneeRow), "60"}, {HacLineOf(false, 3, HighGainRow), "6"}},
                         "7", "9", "0"));
    WindowFixture fixture;
    fixture.ForgetStartUp();

    fixture.prompts.openAnswer = path;
    fixture.Find<QAction>("loadConfigurationItem")->trigger();

    QCOMPARE(fixture.dsp.CallTexts(), ProgramExchange);
    const std::vector<std::uint32_t> block = fixture.dsp.Calls()[0].words;
    QCOMPARE(block.at(GainWord(Ear::Left, GainRow::High, 2)), Bits(static_cast<float>(std::pow(10.0, 6.0 / 20.0))));
    QCOMPARE(block.at(KneeWord(Ear::Left, 0)), Bits(1.0f));      // 0 dB + calibration 0
    QCOMPARE(block.at(KneeWord(Ear::Right, 0)), Bits(1000.0f));  // 60 dB + calibration 0
    QCOMPARE(block.at(AttackWord), 7u);
    QCOMPARE(block.at(ReleaseWord), 9u);
    QCOMPARE(fixture.ProgramValues().at(KneeWord(Ear::Left, 0)), Bits(1.0f));  // the loaded calibration stays
    QVERIFY(fixture.prompts.shown.isEmpty());
  }

  void aLoadLeavingTheTimesAloneProgramsNothing() {
    const QString path = folder_.filePath(QStringLiteral("knee only.HAC"));
    Write(path, FileText({{HacLineOf(false, 16, MaxOutputRow), "110"}}, "1", "5", "abc"));
    WindowFixture fixture;
    fixture.Find<QLineEdit>("kneeCalibrationEdit")->setText(QStringLiteral("90"));
    fixture.ForgetStartUp();

    fixture.prompts.openAnswer = path;
    fixture.Find<QAction>("loadConfigurationItem")->trigger();

    QVERIFY(fixture.dsp.Calls().empty());
    QCOMPARE(fixture.Cell("leftGrid", 16, MaxOutputRow), QStringLiteral("110"));
    QCOMPARE(fixture.Find<QLineEdit>("kneeCalibrationEdit")->text(), QStringLiteral("abc"));
    // Not an integer: the calibration stays 90, added to the empty knee's 0 dB.
    QCOMPARE(fixture.ProgramValues().at(KneeWord(Ear::Left, 0)), Bits(LevelFactor(90)));
  }

 private:
  QTemporaryDir folder_;
};

QTEST_MAIN(WindowConfigurationTest)
#include "window_configuration_test.moc"
