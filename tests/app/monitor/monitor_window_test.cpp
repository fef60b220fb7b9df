// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor against a real board server on a private socket: live levels,
// the programmed curves and the operating point, state, pause, the keyboard,
// losing and finding the board again, and the picture of `varnholt monitor`.
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/ears/ear_style.h"
#include "app/monitor/monitor_window.h"
#include "fitting/band_curves.h"
#include "tests/board/server_process.h"
#include "tests/cli/program_run.h"
#include "tests/support/temporary_folder.h"

using varnholt::Ear;
using varnholt::board::testing::ServerProcess;
using varnholt::monitor::BandBars;
using varnholt::monitor::BandCurveView;
using varnholt::monitor::MonitorWindow;

namespace {

// A fitting that differs per ear and band: low gain 10 + band dB (left) or
// 5 dB (right), high gain 2 dB, knee output 60 + band dB SPL.
varnholt::fitting::BandFactors FactorsOf(Ear ear, int band) {
  const double lowDb = ear == Ear::Left ? 10.0 + band : 5.0;
  return {std::pow(10.0, lowDb / 20.0), std::pow(10.0, 2.0 / 20.0), std::pow(10.0, (160.0 + band) / 20.0)};
}

std::uint32_t Bits(double factor) { return std::bit_cast<std::uint32_t>(static_cast<float>(factor)); }

using Words = std::array<std::int32_t, varnholt::ParamBlockWords>;

// Programs the board over a connection of its own, as `Program Values` does.
void Program(const ServerProcess& server, const Words& words) {
  auto board = server.Connect();
  QVERIFY(board);
  QCOMPARE(board->Put(words.data(), varnholt::ParamBlockWords), 0);
  QCOMPARE(board->Transmit(varnholt::CmdProgram, varnholt::ProgramPayloadBytes), 0);
}

// The fitting of FactorsOf, with `extraLowGainDb` on every low gain.
Words FittingWords(double extraLowGainDb = 0.0) {
  Words words{};
  for (const Ear ear : varnholt::BothEars) {
    for (int band = 1; band <= varnholt::BandCount; ++band) {
      const auto factors = FactorsOf(ear, band);
      const int index = band - 1;
      words[varnholt::GainWord(ear, varnholt::GainRow::Low, index)] =
          static_cast<std::int32_t>(Bits(factors.lowGain * std::pow(10.0, extraLowGainDb / 20.0)));
      words[varnholt::GainWord(ear, varnholt::GainRow::High, index)] = static_cast<std::int32_t>(Bits(factors.highGain));
      words[varnholt::KneeWord(ear, index)] = static_cast<std::int32_t>(Bits(factors.knee));
    }
  }
  return words;
}

void Command(const ServerProcess& server, std::int32_t code) {
  auto board = server.Connect();
  QVERIFY(board);
  QCOMPARE(board->Transmit(code, 0), 0);
}

// Whether the chosen band's curve on `view` is the board's rule for `factors`.
bool CurveIs(const varnholt::monitor::BandCurveView& view, const varnholt::fitting::BandFactors& factors) {
  const QLineSeries* curve = view.ChosenCurve();
  if (curve == nullptr) return false;
  for (const double input : {20.0, 50.0, 90.0}) {
    const QPointF point = curve->at(static_cast<int>(input * 2));
    if (point.x() != input || std::abs(point.y() - varnholt::fitting::OutputLevelDbSpl(input, factors)) > 0.01) return false;
  }
  return true;
}

QString LabelText(const MonitorWindow& window, const QString& accessibleName) {
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (label->accessibleName() == accessibleName) return label->text();
  }
  return {};
}

// The window's parts as a person or assistive technology finds them.
template <typename Widget>
Widget& Named(const MonitorWindow& window, const QString& start) {
  for (Widget* widget : window.findChildren<Widget*>()) {
    if (widget->accessibleName().startsWith(start)) return *widget;
  }
  throw std::runtime_error("no widget named " + start.toStdString());
}
BandBars& Levels(const MonitorWindow& window, Ear ear) { return Named<BandBars>(window, varnholt::ui::EarTitle(ear) + " band levels"); }
BandBars& Gains(const MonitorWindow& window, Ear ear) { return Named<BandBars>(window, varnholt::ui::EarTitle(ear) + " band gains"); }
BandCurveView& Curve(const MonitorWindow& window, Ear ear) {
  return Named<BandCurveView>(window, varnholt::ui::EarTitle(ear) + " input/output curve");
}
QPushButton& PauseButton(const MonitorWindow& window) { return *window.findChild<QPushButton*>(); }

bool Connected(const MonitorWindow& window) { return LabelText(window, "Board connection").startsWith("Watching"); }

// The block counter of the snapshot on screen ("... · block N").
std::optional<long long> ShownBlock(const MonitorWindow& window) {
  const QString state = LabelText(window, "Board state");
  const qsizetype at = state.lastIndexOf("block ");
  if (at < 0) return std::nullopt;
  bool read = false;
  const long long block = state.mid(at + 6).toLongLong(&read);
  return read ? std::optional(block) : std::nullopt;
}

}  // namespace

class MonitorWindowTest : public QObject {
  Q_OBJECT

 private:
  varnholt::test_support::TemporaryFolder folder_;
  std::filesystem::path socket_ = folder_ / "run/board.sock";

  std::unique_ptr<ServerProcess> StartServer(bool withProgram = true) {
    std::vector<std::string> extra;
    if (withProgram) extra = {"--program", VARNHOLT_PROGRAM_FILE};
    return std::make_unique<ServerProcess>(socket_, extra);
  }

 private slots:
  void showsTheLiveLevelsOfTheRunningBoard() {
    auto server = StartServer();
    MonitorWindow window(socket_);
    window.show();
    // Past the first blocks, whose frames still hold the silence before the start.
    QTRY_VERIFY(ShownBlock(window).value_or(0) > 20);
    const auto firstBlock = *ShownBlock(window);
    // The default program plays pink noise at 65 dB SPL; the board is not
    // programmed, so every band passes at 0 dB.
    for (const Ear ear : varnholt::BothEars) {
      for (int band = 0; band < varnholt::BandCount; ++band) {
        const float input = Levels(window, ear).ValuesOf(0)[band];
        QVERIFY2(input > 30.0f && input < 65.0f, qPrintable(QString::number(input)));
        QVERIFY(std::abs(Levels(window, ear).ValuesOf(1)[band] - input) < 0.5f);
        QVERIFY(std::abs(Gains(window, ear).ValuesOf(0)[band]) < 0.01f);
      }
    }
    QVERIFY(LabelText(window, "Board state").contains("Not programmed"));
    QVERIFY(LabelText(window, "Board program").contains("Zidezi200_DevudadAdudadevar.OUT"));
    // It follows the board (the rate is measured by bench/app/monitor_bench).
    QTRY_VERIFY(*ShownBlock(window) > firstBlock);
  }

  void drawsTheProgrammedCurvesWithTheOperatingPoint() {
    auto server = StartServer();
    Program(*server, FittingWords());
    MonitorWindow window(socket_);
    window.show();
    QTRY_VERIFY(CurveIs(Curve(window, Ear::Left), FactorsOf(Ear::Left, 1)));
    QVERIFY(CurveIs(Curve(window, Ear::Right), FactorsOf(Ear::Right, 1)));
    // Watching never resets the board: it is still programmed.
    QVERIFY(server->Connect()->GetStatus()->programmed);
    QTRY_VERIFY(LabelText(window, "Board state").startsWith("Programmed"));

    // The keyboard on the level bars chooses band 5 for both ears and the box.
    Levels(window, Ear::Left).setFocus();
    for (int i = 0; i < 4; ++i) QTest::keyClick(&Levels(window, Ear::Left), Qt::Key_Right);
    QCOMPARE(window.findChild<QComboBox*>()->currentIndex(), 4);
    QCOMPARE(Levels(window, Ear::Right).Band(), 5);
    QVERIFY(CurveIs(Curve(window, Ear::Left), FactorsOf(Ear::Left, 5)));
    QVERIFY(CurveIs(Curve(window, Ear::Right), FactorsOf(Ear::Right, 5)));

    // The point is the band's input level and that level plus its gain.
    QTRY_VERIFY(Curve(window, Ear::Left).OperatingPoint().has_value());
    PauseButton(window).click();  // pause, so bars and point stay together
    const QPointF point = *Curve(window, Ear::Left).OperatingPoint();
    const float input = Levels(window, Ear::Left).ValuesOf(0)[4];
    QCOMPARE(point.x(), double{input});
    QVERIFY(std::abs(point.y() - (input + Gains(window, Ear::Left).ValuesOf(0)[4])) < 1e-3);
    PauseButton(window).click();

    // A new program shows without reconnecting; muting shows at once.
    Program(*server, FittingWords(6.0));
    auto louder = FactorsOf(Ear::Left, 5);
    louder.lowGain *= std::pow(10.0, 6.0 / 20.0);
    QTRY_VERIFY(CurveIs(Curve(window, Ear::Left), louder));
    Command(*server, varnholt::CmdMute);
    QTRY_VERIFY(LabelText(window, "Board state").contains("MUTED"));
    QTRY_VERIFY(Gains(window, Ear::Right).ValuesOf(0)[0] <= varnholt::board::wire::SnapshotFloorDb);
    Command(*server, varnholt::CmdUnityGain);
    QTRY_VERIFY(LabelText(window, "Board state").contains("0 dB GAIN"));

    // The board's output limits: the band's curve runs flat at its limit.
    varnholt::board::OutputLimits limits;
    limits.bandDbSpl[0][4] = 70.0;
    QVERIFY(server->Connect()->SetLimits(limits));
    louder.limitDbSpl = 70.0;
    QTRY_VERIFY(CurveIs(Curve(window, Ear::Left), louder));
    QTRY_VERIFY(LabelText(window, "Board limits").contains("left ear: ceiling 132 dB SPL; bands - - - - 70 - "));
  }

  void aGainThatIsNotANumberDrawsTheBandSilentAsTheBoardPlaysIt() {
    auto server = StartServer();
    Words words = FittingWords();
    words[varnholt::GainWord(Ear::Left, varnholt::GainRow::High, 0)] =
        static_cast<std::int32_t>(Bits(std::numeric_limits<double>::quiet_NaN()));
    Program(*server, words);
    MonitorWindow window(socket_);
    window.show();
    QTRY_VERIFY(CurveIs(Curve(window, Ear::Right), FactorsOf(Ear::Right, 1)));
    const QLineSeries* curve = Curve(window, Ear::Left).ChosenCurve();
    QVERIFY(curve != nullptr);
    QCOMPARE(curve->count(), 261);  // 0 to 130 dB SPL in steps of 0.5 dB, every one drawn
    // Below the knee (input 50 dB SPL) the low gain plays; above it the target
    // is not a number, which the board plays as silence: the axis' bottom.
    const double input = 20.0;
    QVERIFY(std::abs(curve->at(static_cast<int>(input * 2)).y() -
                     varnholt::fitting::OutputLevelDbSpl(input, FactorsOf(Ear::Left, 1))) < 0.01);
    for (const double above : {60.0, 100.0, 130.0}) QCOMPARE(curve->at(static_cast<int>(above * 2)).y(), 0.0);
  }

  void pauseFreezesThePictureUntilResumed() {
    auto server = StartServer();
    MonitorWindow window(socket_);
    window.show();
    QTRY_VERIFY(ShownBlock(window).has_value());
    auto* pause = window.findChild<QPushButton*>();
    pause->setFocus();
    QTest::keyClick(pause, Qt::Key_Space);
    QVERIFY(PauseButton(window).isChecked());
    QCOMPARE(pause->text(), QString("&Resume"));
    const auto frozen = *ShownBlock(window);
    QTest::qWait(400);
    QCOMPARE(*ShownBlock(window), frozen);
    QVERIFY(LabelText(window, "Board state").startsWith("PAUSED"));
    QTest::keyClick(pause, Qt::Key_Space);
    QVERIFY(!PauseButton(window).isChecked());
    QTRY_VERIFY(*ShownBlock(window) > frozen);
  }

  void saysWhenTheBoardGoesAwayAndFollowsItWhenBack() {
    auto server = StartServer();
    MonitorWindow window(socket_);
    window.show();
    QTRY_VERIFY(ShownBlock(window).has_value());
    ::kill(server->Pid(), SIGKILL);
    QVERIFY(server->WaitForExit(std::chrono::seconds(3)));
    QTRY_VERIFY(!Connected(window));
    QTRY_VERIFY(LabelText(window, "Board connection").contains("No board is running"));
    QVERIFY(std::isnan(Levels(window, Ear::Left).ValuesOf(0)[0]));
    QCOMPARE(LabelText(window, "Board state"), QString("No board"));

    // A server without a program: connected, but nothing to draw.
    server = StartServer(false);
    QTRY_VERIFY(Connected(window));
    QTRY_COMPARE(LabelText(window, "Board state"), QString("No program loaded"));
    QVERIFY(Curve(window, Ear::Left).ChosenCurve() == nullptr);
    QVERIFY(std::isnan(Gains(window, Ear::Left).ValuesOf(0)[0]));

    server.reset();
    QTRY_VERIFY(!Connected(window));
    server = StartServer();
    QTRY_VERIFY(Connected(window));
    QTRY_VERIFY(Levels(window, Ear::Left).ValuesOf(0)[0] > 30.0f);
  }

  void keyboardVisitsEveryControlAndEachHasAName() {
    auto server = StartServer();
    MonitorWindow window(socket_);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* pause = window.findChild<QPushButton*>();
    const std::vector<QWidget*> order{pause, window.findChild<QComboBox*>(), &Levels(window, Ear::Left),
                                      &Levels(window, Ear::Right)};
    const auto nextTabStop = [](QWidget* widget) {
      do widget = widget->nextInFocusChain();
      while (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisible());
      return widget;
    };
    QWidget* widget = pause;
    for (QWidget* expected : order) {
      QVERIFY2(widget == expected, widget->metaObject()->className());
      widget = nextTabStop(widget);
    }
    QVERIFY2(widget == pause, widget->metaObject()->className());
    for (const QWidget* child : window.findChildren<QWidget*>()) {
      if (child->isVisible() && (child->focusPolicy() & Qt::TabFocus)) QVERIFY2(!child->accessibleName().isEmpty(), child->metaObject()->className());
    }
  }

  void screenshotIsWrittenAfterTheDelay() {
    auto server = StartServer();
    qputenv("VARNHOLT_BOARD_SOCKET", QByteArray::fromStdString(socket_.string()));
    const auto picture = folder_ / "monitor.png";
    const auto run = varnholt::cli::test::RunVarnholt({"monitor", "--screenshot", picture.string(), "--after", "0.5"});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.empty(), run.err.c_str());
    QImage image(QString::fromStdString(picture.string()));
    QCOMPARE(image.size(), QSize(1440, 920));

    // A folder that is not there: the reason, status 1, nothing left behind.
    const auto nowhere = folder_ / "missing/monitor.png";
    const auto failed = varnholt::cli::test::RunVarnholt({"monitor", "--screenshot", nowhere.string(), "--after", "0"});
    QCOMPARE(failed.status, 1);
    QVERIFY2(failed.err.starts_with("varnholt: "), failed.err.c_str());
    QVERIFY(!std::filesystem::exists(nowhere.parent_path()));

    struct Usage {
      std::vector<std::string> arguments;
      const char* says;
    };
    for (const Usage& usage : {Usage{{"monitor", "--after", "1"}, "--after goes with --screenshot"},
                               Usage{{"monitor", "--screenshot", "a.jpg"}, "must end in .png"},
                               Usage{{"monitor", "--screenshot", "a.png", "--after", "-1"}, "0 to 3600"},
                               Usage{{"monitor", "extra"}, ""}}) {
      const auto wrong = varnholt::cli::test::RunVarnholt(usage.arguments);
      QCOMPARE(wrong.status, 2);
      QVERIFY2(wrong.err.find(usage.says) != std::string::npos, wrong.err.c_str());
    }
    qunsetenv("VARNHOLT_BOARD_SOCKET");
  }
};

QTEST_MAIN(MonitorWindowTest)
#include "monitor_window_test.moc"
