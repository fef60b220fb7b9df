// SPDX-License-Identifier: GPL-3.0-or-later
// The window and varnholt on one board: the window on the real DSP library,
// varnholt as a process, one board server of the test's own on a private
// socket. What one programs, the other reads back.
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/window/compressor_window.h"
#include "app/window/start_texts.h"
#include "dsp/linked_library.h"
#include "tables/ear_table.h"
#include "tests/app/window/fake_prompts.h"
#include "tests/board/server_process.h"
#include "tests/cli/hac_fixture.h"
#include "tests/cli/program_run.h"
#include "tests/support/temporary_folder.h"

using namespace varnholt;
using namespace varnholt::cli::test;
using varnholt::board::testing::ServerProcess;
using varnholt::ui::CompressorWindow;
using varnholt::ui::FakePrompts;

namespace {

// Both ears silent: every band stays below its knee, so the gain in use is
// the programmed L-Gain, whatever the moment of the read.
const char* SilentProgram = "sample_rate = 24000\nblock_size = 128\nleft = silence\nright = silence\n";

// The window's report text as varnholt prints it: LF for CR, a final LF.
std::string AsPrinted(QString report) {
  std::string text = report.replace(QLatin1Char('\r'), QLatin1Char('\n')).toStdString();
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

// The window started in a folder holding its DSP program file, on a server of
// its own; the window's board is the one varnholt reaches.
class SharedBoard {
 public:
  SharedBoard() : previousFolder_(std::filesystem::current_path()) {
    socket_ = folder_ / "run" / "board.sock";
    ::setenv("VARNHOLT_BOARD_SOCKET", socket_.c_str(), 1);
    server_ = std::make_unique<ServerProcess>(socket_);
    folder_.Write(DspProgramFileName, SilentProgram);
    std::filesystem::current_path(folder_.path());
    window = std::make_unique<CompressorWindow>(prompts, DspLink(library), VARNHOLT_BOARD_LIBRARY);
    window->show();
    static_cast<void>(QTest::qWaitForWindowExposed(window.get()));
  }
  ~SharedBoard() {
    window.reset();
    server_.reset();
    std::filesystem::current_path(previousFolder_);
    ::unsetenv("VARNHOLT_BOARD_SOCKET");
  }

  template <class Widget>
  Widget* Find(const char* name) const {
    auto* found = window->findChild<Widget*>(QString::fromLatin1(name));
    if (found == nullptr) qFatal("no control named %s", name);
    return found;
  }

  // The text of the last report box the window showed.
  QString LastReport() const {
    const QString prefix = QStringLiteral("Report: ");
    for (auto shown = prompts.shown.crbegin(); shown != prompts.shown.crend(); ++shown) {
      if (shown->startsWith(prefix)) return shown->mid(prefix.size());
    }
    return {};
  }

  std::string WriteFitting(const HacFixture& fixture) const {
    const auto file = folder_ / "fitting.HAC";
    fixture.Write(file);
    return file.string();
  }

  LibraryPort library{LinkedLibrary()};  // outlives the window
  FakePrompts prompts;
  std::unique_ptr<CompressorWindow> window;

 private:
  test_support::TemporaryFolder folder_;
  std::filesystem::path previousFolder_, socket_;
  std::unique_ptr<ServerProcess> server_;
};

}  // namespace

class WindowAgreementTest : public QObject {
  Q_OBJECT

 private slots:
  void varnholtProgramsAndTheWindowReadsTxInUse() {
    SharedBoard board;
    HacFixture fitting;
    for (int band = 1; band <= BandCount; ++band) {
      fitting.Set(Side::Left, band, LowGainRow, std::to_string(band));
      fitting.Set(Side::Right, band, LowGainRow, std::to_string(2 * band));
    }
    fitting.Times("0", "0");  // the gains in use reach the new ones at once
    const ProgramRun program = RunVarnholt({"program", board.WriteFitting(fitting)});
    QCOMPARE(program.status, 0);

    QTest::mouseClick(board.Find<QPushButton>("readTxInUseButton"), Qt::LeftButton);
    const QString report = board.LastReport();
    const QStringList lines = report.split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 64);
    // Bin 1 is in band 1, bin 64 in band 16.
    QCOMPARE(lines[0], QStringLiteral("  1:    188Hz  1.00dB = X   1.1220           1:    188Hz  2.00dB = X   1.2589"));
    QCOMPARE(lines[63],
             QStringLiteral(" 64:  12000Hz  16.00dB = X   6.3096          64:  12000Hz  32.00dB = X  39.8107"));

    // varnholt's text is the window's report.
    const ProgramRun read = RunVarnholt({"read", "tx-in-use"});
    QCOMPARE(read.status, 0);
    QCOMPARE(read.out, AsPrinted(report));
  }

  void theWindowProgramsAndVarnholtReadsAttackAndRelease() {
    SharedBoard board;
    board.Find<QLineEdit>("attackEdit")->setText(QStringLiteral("12"));
    board.Find<QLineEdit>("releaseEdit")->setText(QStringLiteral("34"));
    QTest::mouseClick(board.Find<QPushButton>("programButton"), Qt::LeftButton);

    const ProgramRun json = RunVarnholt({"read", "attack-release", "--format", "json"});
    QCOMPARE(json.status, 0);
    QCOMPARE(json.out, std::string("{\"attack\":12,\"release\":34}\n"));

    QTest::mouseClick(board.Find<QPushButton>("readAttackReleaseButton"), Qt::LeftButton);
    QCOMPARE(RunVarnholt({"read", "attack-release"}).out, AsPrinted(board.LastReport()));
  }
};

QTEST_MAIN(WindowAgreementTest)
#include "window_agreement_test.moc"
