// SPDX-License-Identifier: GPL-3.0-or-later
// What the buttons and edits send to the DSP, what they show, and how an
// error in a handler ends in the error box with the window going on.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <bit>
#include <functional>

#include "app/window/programmed_status.h"
#include "dsp/param_block.h"
#include "tests/app/window/window_fixture.h"

using namespace varnholt;
using namespace varnholt::ui;

namespace {

using Texts = std::vector<std::string>;

std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// The words of the last block sent with VH_PutIntArray.
std::vector<std::uint32_t> LastBlock(const WindowFixture& fixture) {
  for (auto call = fixture.dsp.Calls().rbegin(); call != fixture.dsp.Calls().rend(); ++call) {
    if (call->kind == recording::CallKind::PutIntArray) {
      return call->words;
    }
  }
  return {};
}

Texts Repeated(const Texts& texts, int times) {
  Texts all;
  for (int i = 0; i < times; ++i) {
    all.insert(all.end(), texts.begin(), texts.end());
  }
  return all;
}

}  // namespace

class WindowDspTest : public QObject {
  Q_OBJECT

 private slots:
  void programValuesSendsTheBlockAndShowsTheStatus() {
    WindowFixture fixture;
    fixture.ForgetStartUp();
    QTest::mouseClick(fixture.Find<QPushButton>("programButton"), Qt::LeftButton);

    QCOMPARE(fixture.dsp.CallTexts(), ProgramExchange);
    const std::vector<std::uint32_t> block = LastBlock(fixture);
    QCOMPARE(block.size(), std::size_t{ParamBlockWords});
    QCOMPARE(block[GainWord(Ear::Left, GainRow::High, 0)], Bits(1.0f));  // empty H-Gain: 0 dB
    QCOMPARE(block[KneeWord(Ear::Left, 0)], Bits(100000.0f));            // empty knee plus calibration 100
    QCOMPARE(block[AttackWord], 1u);
    QCOMPARE(block[ReleaseWord], 5u);
    auto* status = fixture.Find<QLabel>("statusLabel");
    QVERIFY2(status->text().startsWith(QStringLiteral("DSP Programmed...")), qPrintable(status->text()));
    QCOMPARE(status->text().size(), 25);
    QVERIFY(status->width() >= status->sizeHint().width());
  }

  void theStatusTimeUsesTheLocaleSeparator_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("separator");
    QTest::newRow("C") << QLocale::c() << ":";
    QTest::newRow("Finnish") << QLocale(QLocale::Finnish, QLocale::Finland) << ".";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << ":";
  }

  void theStatusTimeUsesTheLocaleSeparator() {
    QFETCH(QLocale, locale);
    QFETCH(QString, separator);
    QCOMPARE(TimeSeparator(locale), separator);
  }

  void theStatusTextIsTheTimeWithTwoDigitFields() {
    QCOMPARE(ProgrammedStatus(QTime(9, 5, 7), QStringLiteral(":")), QStringLiteral("DSP Programmed...09:05:07"));
    QCOMPARE(ProgrammedStatus(QTime(23, 59, 0), QStringLiteral(".")), QStringLiteral("DSP Programmed...23.59.00"));
    QCOMPARE(ProgrammedStatus(QTime(0, 0, 0), QString()), QStringLiteral("DSP Programmed...000000"));
  }

  // What each exchange leaves the status saying; nothing where it stays.
  void theStatusSaysWhatTheExchangeFound() {
    const struct {
      ExchangeSeen seen;
      std::optional<QString> status;
    } cases[] = {
        {{ExchangeOutcome::Done, true, false}, QStringLiteral("DSP Programmed...09:05:07")},
        {{ExchangeOutcome::Done, true, true}, QStringLiteral("DSP Programmed...09:05:07")},
        {{ExchangeOutcome::NoProgram, true, false}, QStringLiteral("DSP not programmed: no DSP program file loaded...09:05:07")},
        {{ExchangeOutcome::LinkLost, true, true}, QStringLiteral("DSP not programmed: no board answers...09:05:07")},
        {{ExchangeOutcome::Done, false, false}, std::nullopt},
        {{ExchangeOutcome::Done, false, true}, QStringLiteral("DSP restarted, holds no program...09:05:07")},
        {{ExchangeOutcome::NoProgram, false, true}, QStringLiteral("DSP has no program file loaded...09:05:07")},
        {{ExchangeOutcome::LinkLost, false, false}, QStringLiteral("DSP not reached: no board answers...09:05:07")},
    };
    for (const auto& c : cases) {
      const auto status = StatusAfter(c.seen, QTime(9, 5, 7), QStringLiteral(":"));
      QCOMPARE(status.value_or(QStringLiteral("(stays)")), c.status.value_or(QStringLiteral("(stays)")));
    }
  }

  // A programming the board refused leaves the status saying so, and Mute on
  // a board that does not answer changes it too; on a board that takes them,
  // Mute and 0 dB Gain leave it alone.
  void theStatusFollowsTheExchangesResults() {
    WindowFixture fixture;
    auto* status = fixture.Find<QLabel>("statusLabel");
    fixture.dsp.SetResult(-1);
    QTest::mouseClick(fixture.Find<QPushButton>("programButton"), Qt::LeftButton);
    QVERIFY2(status->text().startsWith(QStringLiteral("DSP not programmed: no DSP program file loaded...")),
             qPrintable(status->text()));
    fixture.dsp.SetResult(0);
    QTest::mouseClick(fixture.Find<QPushButton>("programButton"), Qt::LeftButton);
    const QString programmed = status->text();
    QVERIFY(programmed.startsWith(QStringLiteral("DSP Programmed...")));
    QTest::mouseClick(fixture.Find<QPushButton>("muteButton"), Qt::LeftButton);
    QTest::mouseClick(fixture.Find<QPushButton>("unityGainButton"), Qt::LeftButton);
    QCOMPARE(status->text(), programmed);
    fixture.dsp.SetResult(-1);
    fixture.dsp.SetLost(true);
    QTest::mouseClick(fixture.Find<QPushButton>("muteButton"), Qt::LeftButton);
    QVERIFY2(status->text().startsWith(QStringLiteral("DSP not reached: no board answers...")), qPrintable(status->text()));
  }

  void typingInTheTimeEditsProgramsAtEachChange() {
    WindowFixture fixture;
    auto* attack = fixture.Find<QLineEdit>("attackEdit");
    auto* release = fixture.Find<QLineEdit>("releaseEdit");
    fixture.ForgetStartUp();

    attack->setFocus();
    QTest::keyClick(attack, Qt::Key_End);
    QTest::keyClicks(attack, "2x");  // "12", then "12x"
    QCOMPARE(fixture.dsp.CallTexts(), Repeated(ProgramExchange, 2));
    QCOMPARE(LastBlock(fixture)[AttackWord], 12u);

    attack->setText(attack->text());  // the same text is no change
    QCOMPARE(fixture.dsp.CallTexts(), Repeated(ProgramExchange, 2));

    release->clear();
    QCOMPARE(fixture.dsp.CallTexts(), Repeated(ProgramExchange, 3));
    QCOMPARE(LastBlock(fixture)[ReleaseWord], 0u);
    QCOMPARE(LastBlock(fixture)[AttackWord], 12u);
  }

  void theKneeEditTakesValidIntegersAndSendsNothing() {
    WindowFixture fixture;
    auto* knee = fixture.Find<QLineEdit>("kneeCalibrationEdit");
    auto* status = fixture.Find<QLabel>("statusLabel");
    // Edits the text, checks that this sent nothing, then programs: the
    // calibration the window holds shows in the knee words, where the empty
    // knee of band 1 is 0 dB.
    const auto checkCalibration = [&](const std::function<void()>& edit, std::uint32_t kneeWord) {
      fixture.ForgetStartUp();
      const QString statusBefore = status->text();
      edit();
      QVERIFY(fixture.dsp.Calls().empty());
      QCOMPARE(status->text(), statusBefore);
      QCOMPARE(fixture.ProgramValues().at(KneeWord(Ear::Left, 0)), kneeWord);
    };

    checkCalibration([&] { knee->clear(); }, Bits(LevelFactor(100)));
    const std::pair<const char*, int> steps[] = {{"1", 1}, {"2", 12}, {"0", 120}, {"a", 120}};
    for (const auto& [key, expected] : steps) {
      checkCalibration([&] { QTest::keyClicks(knee, key); }, Bits(LevelFactor(expected)));
    }
    checkCalibration([&] { knee->setText(QStringLiteral("-40")); }, Bits(0.01f));
  }

  void muteAndUnityGainSendOneCommandEach_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");  // 0: a mouse click
    QTest::addColumn<int>("code");
    QTest::newRow("Mute, mouse") << "muteButton" << 0 << CmdMute;
    QTest::newRow("Mute, Space") << "muteButton" << int(Qt::Key_Space) << CmdMute;
    QTest::newRow("0 dB Gain, mouse") << "unityGainButton" << 0 << CmdUnityGain;
    QTest::newRow("0 dB Gain, Enter") << "unityGainButton" << int(Qt::Key_Return) << CmdUnityGain;
  }

  void muteAndUnityGainSendOneCommandEach() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, code);
    WindowFixture fixture;
    fixture.ForgetStartUp();
    auto* pressed = fixture.Find<QPushButton>(button.toLatin1().constData());
    if (key == 0) {
      QTest::mouseClick(pressed, Qt::LeftButton);
    } else {
      pressed->setFocus();
      QTest::keyClick(pressed, static_cast<Qt::Key>(key));
    }
    QCOMPARE(fixture.dsp.CallTexts(), Texts{TxText(code)});
    QCOMPARE(fixture.Find<QLabel>("statusLabel")->text(), QString());
    QVERIFY(fixture.prompts.shown.isEmpty());
  }

  void readGainValuesShowsTheCountsThenTheReport() {
    WindowFixture fixture;
    fixture.ForgetStartUp();
    fixture.dsp.SetReplySize(CmdReadGains, ReplyWords(CmdReadGains) * WordBytes);
    std::vector<std::uint32_t> words(64, Bits(1.0f));
    words[0] = Bits(2.0f);
    words[16] = Bits(0.5f);
    fixture.dsp.SetReplyWords(CmdReadGains, words);

    QTest::mouseClick(fixture.Find<QPushButton>("readGainsButton"), Qt::LeftButton);

    QCOMPARE(fixture.dsp.CallTexts(), (Texts{TxText(CmdReadGains), ExchangeWaitText, RxText(CmdReadGains),
                                            GetText(ReplyWords(CmdReadGains))}));
    const QStringList& shown = fixture.prompts.shown;
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0], QStringLiteral("Message: 64"));
    QCOMPARE(shown[1], QStringLiteral("Message: 16"));
    QVERIFY(shown[2].startsWith(QStringLiteral(
        "Report: HIGH VALUES: \r  1:  6.02dB = X   2.0000           1:  -6.02dB = X   0.5000\r")));
  }

  void eachReadButtonRunsItsCommand_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reportStart");
    QTest::newRow("Tx Function") << "readTxFunctionButton" << CmdReadTxFunction << "HIGH VALUES: \r  1:  ";
    QTest::newRow("Tx in Use") << "readTxInUseButton" << CmdReadTxInUse << "  1:    188Hz  ";
    QTest::newRow("Knee Values") << "readKneesButton" << CmdReadKnees << "  1:  ";
    QTest::newRow("Input Magnitudes") << "readInputMagnitudesButton" << CmdReadInputMagnitudes << "  1:    188Hz  ";
    QTest::newRow("Attack / Release") << "readAttackReleaseButton" << CmdReadAttackRelease
                                      << "Attack Time: 1065353216\rRelease Time: ";
  }

  void eachReadButtonRunsItsCommand() {
    QFETCH(QString, button);
    QFETCH(int, code);
    QFETCH(QString, reportStart);
    WindowFixture fixture;
    fixture.ForgetStartUp();
    fixture.dsp.SetReplySize(code, 16 * WordBytes);
    fixture.dsp.SetReplyWords(code, std::vector<std::uint32_t>(16, Bits(1.0f)));

    QTest::mouseClick(fixture.Find<QPushButton>(button.toLatin1().constData()), Qt::LeftButton);

    const std::string fetched = GetText(code == CmdReadAttackRelease ? AttackReleaseFetchWords : 16);
    QCOMPARE(fixture.dsp.CallTexts(), (Texts{TxText(code), ExchangeWaitText, RxText(code), fetched}));
    QCOMPARE(fixture.prompts.shown.size(), 1);
    QVERIFY2(fixture.prompts.shown[0].startsWith(QStringLiteral("Report: ") + reportStart),
             qPrintable(fixture.prompts.shown[0]));
  }

  void anOverflowShowsTheErrorBoxSendsNothingAndTheWindowGoesOn() {
    WindowFixture fixture;
    fixture.Find<QLineEdit>("kneeCalibrationEdit")->setText(QStringLiteral("771"));
    fixture.ForgetStartUp();

    QTest::mouseClick(fixture.Find<QPushButton>("programButton"), Qt::LeftButton);
    QCOMPARE(fixture.prompts.shown, QStringList{QStringLiteral("Error: Floating point overflow")});
    QVERIFY(fixture.dsp.Calls().empty());
    QCOMPARE(fixture.Find<QLabel>("statusLabel")->text(), QString());

    fixture.Find<QLineEdit>("kneeCalibrationEdit")->setText(QStringLiteral("770"));
    QTest::mouseClick(fixture.Find<QPushButton>("programButton"), Qt::LeftButton);
    QCOMPARE(fixture.dsp.CallTexts(), ProgramExchange);
    QCOMPARE(fixture.prompts.shown.size(), 1);
  }

  void aNaNReplyEndsTheReportWithTheErrorBox() {
    WindowFixture fixture;
    fixture.ForgetStartUp();
    fixture.dsp.SetReplySize(CmdReadTxInUse, 8);
    fixture.dsp.SetReplyWords(CmdReadTxInUse, {0x7FC00000u, Bits(1.0f)});

    QTest::mouseClick(fixture.Find<QPushButton>("readTxInUseButton"), Qt::LeftButton);
    QCOMPARE(fixture.prompts.shown, QStringList{QStringLiteral("Error: Invalid floating point operation")});

    QTest::mouseClick(fixture.Find<QPushButton>("muteButton"), Qt::LeftButton);
    QCOMPARE(fixture.dsp.CallTexts().back(), TxText(CmdMute));
  }
};

QTEST_MAIN(WindowDspTest)
#include "window_dsp_test.moc"
