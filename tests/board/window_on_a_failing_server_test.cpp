// SPDX-License-Identifier: GPL-3.0-or-later
// The window on the real DSP library and a board server of the test's own
// (private socket): when the server is stopped (SIGSTOP) or killed during
// use, a read gives the report of an empty reply within the call deadline,
// and the window stays responsive; a server killed and started again is
// reached by the next button, which gets there whole. The status label says
// "DSP Programmed..." only when the programming went through, and says when
// the board was found started afresh.
#include <signal.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/window/compressor_window.h"
#include "app/window/start_texts.h"
#include "board/client/board_connection.h"
#include "dsp/linked_library.h"
#include "tests/app/window/fake_prompts.h"
#include "tests/board/server_process.h"
#include "tests/support/temporary_folder.h"

using varnholt::board::testing::ServerProcess;

// A folder that is the working folder for the test's span, holding the
// window's DSP program file and the private socket the library is pointed at.
struct PrivateBoardFolder {
  PrivateBoardFolder()
      : socket(folder.path() / "run" / "board.sock"),
        program(folder.Write(varnholt::DspProgramFileName,
                             "sample_rate = 24000\nblock_size = 128\nleft = silence\nright = silence\n")),
        previousFolder(std::filesystem::current_path()) {
    ::setenv("VARNHOLT_BOARD_SOCKET", socket.c_str(), 1);
    std::filesystem::current_path(folder.path());
  }
  ~PrivateBoardFolder() {
    std::filesystem::current_path(previousFolder);
    ::unsetenv("VARNHOLT_BOARD_SOCKET");
  }

  varnholt::test_support::TemporaryFolder folder;
  std::filesystem::path socket;
  std::filesystem::path program;
  std::filesystem::path previousFolder;
};

class WindowOnAFailingServerTest : public QObject {
  Q_OBJECT

 private:
  // Clicks Read Tx in Use; the report it gave and the milliseconds it took.
  static void Click(varnholt::ui::CompressorWindow& window, const char* button) {
    QTest::mouseClick(window.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
  }
  static QString Status(varnholt::ui::CompressorWindow& window) {
    return window.findChild<QLabel*>(QStringLiteral("statusLabel"))->text();
  }

  std::pair<QString, qint64> ReadTxInUse(varnholt::ui::CompressorWindow& window, varnholt::ui::FakePrompts& prompts) {
    const qsizetype before = prompts.shown.size();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("readTxInUseButton")), Qt::LeftButton);
    const qint64 took = clock.elapsed();
    return {prompts.shown.size() > before ? prompts.shown.back() : QString(), took};
  }

 private slots:
  void stoppedThenKilledServerGivesTheEmptyReportWithinTheDeadline() {
    const PrivateBoardFolder board;
    const auto& socket = board.socket;
    const auto& program = board.program;
    ServerProcess server(socket);
    varnholt::ui::FakePrompts prompts;
    {
      varnholt::LibraryPort library(varnholt::LinkedLibrary());
      varnholt::ui::CompressorWindow window(prompts, varnholt::DspLink(library), VARNHOLT_BOARD_LIBRARY);
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      const auto [healthy, healthyTook] = ReadTxInUse(window, prompts);

      // The report of an empty reply: the board unloaded by another client.
      auto other = server.Connect();
      QVERIFY(other.has_value());
      QCOMPARE(other->Close(), 0);
      const auto [empty, emptyTook] = ReadTxInUse(window, prompts);
      QVERIFY(empty != healthy);
      QCOMPARE(other->Initialize(program.string()), 0);
      QCOMPARE(ReadTxInUse(window, prompts).first, healthy);

      ::kill(server.Pid(), SIGSTOP);
      const auto [stopped, stoppedTook] = ReadTxInUse(window, prompts);
      QCOMPARE(stopped, empty);
      QVERIFY2(stoppedTook < healthyTook + 1500, qPrintable(QString::number(stoppedTook)));
      // Responsive: the next read fails at once (the board counts as unloaded).
      const auto [again, againTook] = ReadTxInUse(window, prompts);
      QCOMPARE(again, empty);
      QVERIFY2(againTook < healthyTook + 300, qPrintable(QString::number(againTook)));
      QApplication::processEvents();

      ::kill(server.Pid(), SIGKILL);
      QVERIFY(server.WaitForExit(std::chrono::seconds(5)));
      const auto [killed, killedTook] = ReadTxInUse(window, prompts);
      QCOMPARE(killed, empty);
      QVERIFY2(killedTook < healthyTook + 300, qPrintable(QString::number(killedTook)));
    }
  }

  // The new server has no program loaded, as a board after a power cycle:
  // "Program Values" loads the window's DSP program file on it again, then
  // programs it.
  void aServerKilledAndStartedAgainGetsTheProgramAndTheProgramming() {
    const PrivateBoardFolder board;
    const auto& socket = board.socket;
    const auto& program = board.program;
    auto server = std::make_unique<ServerProcess>(socket);
    varnholt::ui::FakePrompts prompts;
    {
      varnholt::LibraryPort library(varnholt::LinkedLibrary());
      varnholt::ui::CompressorWindow window(prompts, varnholt::DspLink(library), VARNHOLT_BOARD_LIBRARY);
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      QVERIFY(server->Connect()->GetStatus()->loaded);

      ::kill(server->Pid(), SIGKILL);
      QVERIFY(server->WaitForExit(std::chrono::seconds(5)));
      server = std::make_unique<ServerProcess>(socket);
      QVERIFY(!server->Connect()->GetStatus()->loaded);

      QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("programButton")), Qt::LeftButton);
      const auto status = server->Connect()->GetStatus();
      QVERIFY(status.has_value());
      QVERIFY(status->loaded);
      QCOMPARE(status->program, program.string());
      QVERIFY(status->programmed);
      QVERIFY2(Status(window).startsWith(QStringLiteral("DSP Programmed...")), qPrintable(Status(window)));
    }
  }

  // Programmed, then the board is killed and another takes its place: the
  // read that finds it says the board restarted and holds no program, and so
  // do Mute and 0 dB Gain on the next new board; programming it again says
  // "DSP Programmed..." once more.
  void aReplacedBoardIsNotCalledProgrammed() {
    const PrivateBoardFolder board;
    auto server = std::make_unique<ServerProcess>(board.socket);
    varnholt::ui::FakePrompts prompts;
    {
      varnholt::LibraryPort library(varnholt::LinkedLibrary());
      varnholt::ui::CompressorWindow window(prompts, varnholt::DspLink(library), VARNHOLT_BOARD_LIBRARY);
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      const auto replace = [&] {
        ::kill(server->Pid(), SIGKILL);
        QVERIFY(server->WaitForExit(std::chrono::seconds(5)));
        server = std::make_unique<ServerProcess>(board.socket);
      };
      const QString restarted = QStringLiteral("DSP restarted, holds no program...");
      Click(window, "programButton");
      QVERIFY2(Status(window).startsWith(QStringLiteral("DSP Programmed...")), qPrintable(Status(window)));
      Click(window, "readGainsButton");
      QVERIFY2(Status(window).startsWith(QStringLiteral("DSP Programmed...")), "the same board: the status stays");

      replace();
      Click(window, "readGainsButton");
      QVERIFY2(Status(window).startsWith(restarted), qPrintable(Status(window)));
      QVERIFY(!server->Connect()->GetStatus()->programmed);

      for (const char* button : {"muteButton", "unityGainButton"}) {
        Click(window, "programButton");
        QVERIFY2(Status(window).startsWith(QStringLiteral("DSP Programmed...")), qPrintable(Status(window)));
        replace();
        Click(window, button);
        QVERIFY2(Status(window).startsWith(restarted), button);
      }
    }
  }

  // A regular file where the board's socket should be: nothing is sent, and
  // the status says that no board answers.
  void programmingWithNoBoardSaysSo() {
    const PrivateBoardFolder board;
    std::filesystem::create_directories(board.socket.parent_path());
    std::ofstream(board.socket) << "not a socket";
    varnholt::ui::FakePrompts prompts;
    {
      varnholt::LibraryPort library(varnholt::LinkedLibrary());
      varnholt::ui::CompressorWindow window(prompts, varnholt::DspLink(library), VARNHOLT_BOARD_LIBRARY);
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      Click(window, "programButton");
      QVERIFY2(Status(window).startsWith(QStringLiteral("DSP not programmed: no board answers...")),
               qPrintable(Status(window)));
      Click(window, "readTxInUseButton");
      QVERIFY2(Status(window).startsWith(QStringLiteral("DSP not reached: no board answers...")),
               qPrintable(Status(window)));
    }
  }
};

QTEST_MAIN(WindowOnAFailingServerTest)
#include "window_on_a_failing_server_test.moc"
