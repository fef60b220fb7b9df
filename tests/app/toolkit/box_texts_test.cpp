// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>
#include <stdexcept>

#include "app/toolkit/error_box_text.h"
#include "app/toolkit/guarded.h"
#include "app/toolkit/prompts.h"
#include "errors/operation_error.h"

using namespace varnholt::ui;

namespace {

class RecordingPrompts : public Prompts {
 public:
  void Message(const QString& text) override { messages << text; }
  void Error(const QString& message) override { errors << message; }
  void Report(const QString& text) override { messages << text; }
  std::optional<QString> SaveFileName(const QString&) override { return std::nullopt; }
  std::optional<QString> OpenFileName(const QString&) override { return std::nullopt; }

  QStringList messages;
  QStringList errors;
};

}  // namespace

class BoxTextsTest : public QObject {
  Q_OBJECT

 private slots:
  void errorBoxTextAddsFullStopAfterCharactersPastIt_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Floating point overflow" << "Floating point overflow.";
    QTest::newRow("full stop") << "Disk full." << "Disk full.";
    // The rule depends on character order, not on punctuation as such: '!' is 33 and the full stop
    // 46, so nothing is added, while 'w' is 119 and gets one.
    QTest::newRow("exclamation sorts before full stop") << "x!" << "x!";
    // With no last character to compare, the text stays empty instead of becoming a lone full
    // stop.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("digit") << "I/O error 5" << "I/O error 5.";
    QTest::newRow("slash sorts after full stop") << "a/" << "a/.";
    QTest::newRow("comma sorts before full stop") << "a," << "a,";
    QTest::newRow("non-ASCII letter") << QString::fromUtf8("Fehler ä") << QString::fromUtf8("Fehler ä.");
  }
  void errorBoxTextAddsFullStopAfterCharactersPastIt() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
  }

  void titleIsProgramNameWithoutExtensionFirstLetterKept_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("no extension") << "/opt/bin/varnholt-compression" << "varnholt-compression";
    QTest::newRow("upper case with extension") << "/x/DARIZ.EXE" << "Dariz";
    // Just the last extension goes, leaving mIXED.Tool; the first letter keeps its lower case and
    // the rest is lowered, giving mixed.tool.
    QTest::newRow("mixed case") << "/x/mIXED.Tool.bin" << "mixed.tool";
    QTest::newRow("empty") << "" << "";
  }
  void titleIsProgramNameWithoutExtensionFirstLetterKept() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(TitleFromProgramPath(path), title);
  }

  void applicationTitleComesFromThisProgram() {
    // The expected title is the test executable's own name, so renaming the build target breaks
    // this check.
    QCOMPARE(ApplicationTitle(), QStringLiteral("box_texts_test"));
  }

  void guardedShowsEveryErrorAndKeepsWhatRanBefore() {
    RecordingPrompts prompts;
    int steps = 0;
    Guarded(prompts, [&] {
      // Counting before the throw shows that work done ahead of a failure is kept.
      ++steps;
      throw varnholt::OperationError("Floating point overflow");
    });
    Guarded(prompts, [] { throw std::runtime_error("Disk full"); });
    // An int carries no message, so the guard has to fall back on a fixed text.
    Guarded(prompts, [] { throw 42; });
    Guarded(prompts, [&] { ++steps; });
    // One step comes from the action that threw and one from the last action, which still runs
    // after three failures.
    QCOMPARE(steps, 2);
    // The raw message goes to the error box, which adds the full stop itself.
    QCOMPARE(prompts.errors, (QStringList{"Floating point overflow", "Disk full", "Unknown error"}));
    QVERIFY(prompts.messages.isEmpty());
  }
};

QTEST_MAIN(BoxTextsTest)
#include "box_texts_test.moc"
