// SPDX-License-Identifier: GPL-3.0-or-later
// The fitting window with a real board server on a private socket, real files
// and the varnholt program: the audiogram by mouse, keyboard and table; fit,
// match and cancel; fine tuning, programming the board, saving and opening;
// the report; bad input; the controls through the accessibility tree.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "app/fitting/audiogram_table.h"
#include "app/fitting/audiogram_view.h"
#include "app/fitting/fitting_window.h"
#include "config/hac_file.h"
#include "fitting/audiogram_edit.h"
#include "fitting/loaded_fitting.h"
#include "tables/read_int_text.h"
#include "tests/app/fitting/fake_fitting_prompts.h"
#include "tests/board/server_process.h"
#include "tests/cli/program_run.h"
#include "tests/support/temporary_folder.h"

using varnholt::Ear;
using varnholt::board::testing::ServerProcess;
using varnholt::fitting_window::AudiogramTable;
using varnholt::fitting_window::AudiogramView;
using varnholt::fitting_window::FakeFittingPrompts;
using varnholt::fitting_window::FittingWindow;

namespace {

constexpr int LongWaitMs = 120000;

const std::string SlopingLoss =
    "frequency,left,right\n250,20,15\n500,25,20\n1000,35,30\n2000,50,45\n4000,60,55\n8000,65,70\n";

template <typename Widget>
Widget& Named(const QWidget& window, const QString& name) {
  for (Widget* widget : window.findChildren<Widget*>()) {
    if (widget->accessibleName() == name) return *widget;
  }
  throw std::runtime_error("no control named " + name.toStdString());
}

QPushButton& ButtonNamed(const QWidget& window, const QString& name) { return Named<QPushButton>(window, name); }

int RowOf(double hz) {
  const auto& all = varnholt::fitting::AudiometricFrequenciesHz;
  return static_cast<int>(std::distance(all.begin(), std::find(all.begin(), all.end(), hz)));
}

QString Cell(const AudiogramTable& table, double hz, Ear ear) {
  return table.item(RowOf(hz), AudiogramTable::ColumnOf(ear))->text();
}

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A table's L-Gain of a band, as the tables read it.
int LowGain(const varnholt::Configuration& configuration, Ear ear, int band) {
  varnholt::EarTable left, right;
  varnholt::ApplyCells(configuration, left, right);
  return varnholt::ReadCellInt(ear == Ear::Left ? left : right, band, varnholt::LowGainRow);
}

// The names of every interface below `node` in the accessibility tree: its
// own, and the text of the label that names it (how a combo box is named on
// Linux, where its own name is its current text), without mnemonic and colon.
void CollectNames(QAccessibleInterface* node, QStringList& names, int depth = 0) {
  if (node == nullptr || depth > 40) return;
  names << node->text(QAccessible::Name);
  for (const auto& [label, relation] : node->relations(QAccessible::Labelled)) {
    names << label->text(QAccessible::Name).remove('&').remove(':');
  }
  for (int i = 0; i < node->childCount(); ++i) CollectNames(node->child(i), names, depth + 1);
}

QAccessibleInterface* FindNamed(QAccessibleInterface* node, const QString& name, int depth = 0) {
  if (node == nullptr || depth > 40) return nullptr;
  if (node->text(QAccessible::Name) == name) return node;
  for (int i = 0; i < node->childCount(); ++i) {
    if (auto* found = FindNamed(node->child(i), name, depth + 1)) return found;
  }
  return nullptr;
}

}  // namespace

class FittingWindowTest : public QObject {
  Q_OBJECT

 private:
  varnholt::test_support::TemporaryFolder folder_;
  std::filesystem::path socket_ = folder_ / "run/board.sock";
  std::filesystem::path audiogram_ = folder_.Write("sloping.csv", SlopingLoss);

  std::unique_ptr<ServerProcess> StartServer() {
    return std::make_unique<ServerProcess>(socket_, std::vector<std::string>{"--program", VARNHOLT_PROGRAM_FILE});
  }

  static void WaitForCharts(const FittingWindow& window) {
    QTRY_VERIFY_WITH_TIMEOUT(!window.Measuring(), LongWaitMs);
  }

 private slots:
  void initTestCase() { ::setenv("VARNHOLT_BOARD_SOCKET", socket_.c_str(), 1); }

  void clicksDragsAndKeysOnTheAudiogramSetWhatTheTableShows() {
    FakeFittingPrompts prompts;
    FittingWindow window(socket_, prompts);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto& view = *window.findChild<AudiogramView*>();
    auto& table = *window.findChild<AudiogramTable*>();

    // A click sets the right ear's threshold at the nearest frequency, in 5 dB steps.
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.PlaceOf(1000.0 * 1.05, 42.0).toPoint());
    QCOMPARE(Cell(table, 1000, Ear::Right), QString("40"));
    // A drag moves it.
    QTest::mousePress(&view, Qt::LeftButton, {}, view.PlaceOf(2000, 30).toPoint());
    QCOMPARE(Cell(table, 2000, Ear::Right), QString("30"));
    QTest::mouseMove(&view, view.PlaceOf(2000, 50).toPoint());
    QTest::mouseMove(&view, view.PlaceOf(2000, 61).toPoint());
    QTest::mouseRelease(&view, Qt::LeftButton, {}, view.PlaceOf(2000, 61).toPoint());
    QCOMPARE(Cell(table, 2000, Ear::Right), QString("60"));

    // The keyboard: from 2000 Hz left to 1500 Hz, a threshold placed at the
    // nearest tested one (2000 Hz) and moved by 5 dB; Delete clears.
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClick(&view, Qt::Key_Up);
    QCOMPARE(Cell(table, 1500, Ear::Right), QString("60"));
    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_Up);
    QCOMPARE(Cell(table, 1500, Ear::Right), QString("50"));
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClick(&view, Qt::Key_Delete);
    QCOMPARE(Cell(table, 1000, Ear::Right), QString());
    QVERIFY(view.accessibleDescription().startsWith("Right ear, 1000 Hz: not tested"));

    // The other ear, chosen by its control, fills the other column.
    Named<QComboBox>(window, "Edited ear").setCurrentIndex(1);
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.PlaceOf(500, 25).toPoint());
    QCOMPARE(Cell(table, 500, Ear::Left), QString("25"));
    QCOMPARE(Cell(table, 500, Ear::Right), QString());

    // Typing into the table moves the picture's point; text that is no hearing level is put back,
    // and the status line says why.
    const struct {
      QString typed, shown, why;
    } typings[] = {{"52", "50", ""},
                   {"abc", "50", "\"abc\" is not a hearing level"},
                   {"500", "50", "500 dB HL is outside -10 to 120 dB HL"},
                   {"", "", ""}};
    for (const auto& [typed, shown, why] : typings) {
      Named<QLabel>(window, "Status").clear();
      table.setCurrentCell(RowOf(4000), 1, QItemSelectionModel::ClearAndSelect);
      table.editItem(table.currentItem());
      QWidget* editor = QApplication::focusWidget();
      QVERIFY(editor != nullptr);
      QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(editor, Qt::Key_Delete);
      QTest::keyClicks(editor, typed);
      QTest::keyClick(editor, Qt::Key_Return);  // the item view commits on its next turn
      QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&table));
      QCOMPARE(Cell(table, 4000, Ear::Left), shown);
      QCOMPARE(varnholt::fitting::ThresholdAt(view.Shown().left, 4000).has_value(), !shown.isEmpty());
      const QString status = Named<QLabel>(window, "Status").text();
      QVERIFY2(why.isEmpty() ? status.isEmpty() : status.startsWith(why), qPrintable(typed + ": " + status));
    }
    QCOMPARE(window.CurrentAudiogram().right.size(), std::size_t{2});  // 1500 and 2000 Hz
    QCOMPARE(window.CurrentAudiogram().left.size(), std::size_t{1});
  }

  void matchFineTuneProgramSaveAndOpenDoWhatTheButtonsSay() {
    auto server = StartServer();
    FakeFittingPrompts prompts;
    FittingWindow window(socket_, prompts);
    window.show();

    prompts.openAnswer = QString::fromStdString(audiogram_.string());
    ButtonNamed(window, "Open audiogram").click();
    QCOMPARE(window.CurrentAudiogram().left.size(), std::size_t{6});
    ButtonNamed(window, "Fit to rule").click();
    WaitForCharts(window);
    const auto plain = window.Figures();
    QCOMPARE(plain.Of(Ear::Right).size(), std::size_t{3});
    for (const auto& level : plain.Of(Ear::Right)) QVERIFY(level.rmsDifferenceDb.has_value());

    // Matching runs off the window's thread with its progress shown.
    ButtonNamed(window, "Match to target").click();
    QVERIFY(window.Matching());
    QVERIFY(Named<QProgressBar>(window, "Matching progress").isVisible());
    QVERIFY(!ButtonNamed(window, "Match to target").isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!window.Matching(), LongWaitMs);
    WaitForCharts(window);
    QVERIFY(Named<QLabel>(window, "Match result").text().contains("before → after"));
    for (const Ear ear : varnholt::BothEars) {
      for (std::size_t level = 0; level < 3; ++level) {
        const double before = *plain.Of(ear)[level].rmsDifferenceDb, after = *window.Figures().Of(ear)[level].rmsDifferenceDb;
        QVERIFY2(after <= before + 0.01, qPrintable(QString("%1 > %2").arg(after).arg(before)));
      }
    }
    if (const char* shot = std::getenv("VARNHOLT_FITTING_SCREENSHOT")) QVERIFY(window.grab().save(shot));

    // The saved fitting is the file `fit --match` writes.
    const auto matched = folder_ / "matched.HAC", cli = folder_ / "cli.HAC";
    prompts.saveAnswer = QString::fromStdString(matched.string());
    ButtonNamed(window, "Save fitting").click();
    const auto fit = varnholt::cli::test::RunVarnholt({"fit", audiogram_.string(), "-o", cli.string(), "--match"});
    QCOMPARE(fit.status, 0);
    QVERIFY(Bytes(matched) == Bytes(cli));

    // Fine tuning: soft +1 dB on bands 2 to 4 of the left ear only.
    Named<QComboBox>(window, "Tuned ears").setCurrentIndex(2);
    Named<QSpinBox>(window, "First band").setValue(2);
    Named<QSpinBox>(window, "Last band").setValue(4);
    const auto before = window.CurrentConfiguration();
    ButtonNamed(window, "soft up 1 dB").click();
    QVERIFY(window.Measuring());  // the charts follow
    for (int band = 1; band <= varnholt::BandCount; ++band) {
      const bool tuned = band >= 2 && band <= 4;
      QCOMPARE(LowGain(window.CurrentConfiguration(), Ear::Left, band), LowGain(before, Ear::Left, band) + (tuned ? 1 : 0));
      QCOMPARE(LowGain(window.CurrentConfiguration(), Ear::Right, band), LowGain(before, Ear::Right, band));
    }
    WaitForCharts(window);

    // Programming: the board's low gains are the tuned table's.
    ButtonNamed(window, "Program board").click();
    QCOMPARE(prompts.errors, QStringList());
    const auto gains = Lines(varnholt::cli::test::RunVarnholt({"read", "gains", "--format", "csv"}).out);
    QCOMPARE(gains.size(), std::size_t{17});
    for (int band = 1; band <= varnholt::BandCount; ++band) {
      QStringList cells = QString::fromStdString(gains[static_cast<std::size_t>(band)]).split(',');
      QCOMPARE(cells.size(), 5);
      QVERIFY(std::abs(cells[3].toDouble() - LowGain(window.CurrentConfiguration(), Ear::Left, band)) < 0.01);
      QVERIFY(std::abs(cells[4].toDouble() - LowGain(window.CurrentConfiguration(), Ear::Right, band)) < 0.01);
    }
    // Its band limits are the Max Output rows'.
    const auto limits = server->Connect()->GetStatus()->limits.ToOutputLimits();
    QCOMPARE(limits, varnholt::fitting::FittingOf(window.CurrentConfiguration(), std::nullopt).limits);

    // Opening a fitting shows it; attack and release follow the file.
    const auto other = folder_.Write("other.HAC", Bytes(cli));
    varnholt::Configuration slow = varnholt::LoadConfigurationFile(other);
    slow.attack = "3";
    slow.release = "40";
    varnholt::SaveConfigurationFile(other, slow);
    prompts.openAnswer = QString::fromStdString(other.string());
    ButtonNamed(window, "Open fitting").click();
    QCOMPARE(window.CurrentConfiguration().cells, slow.cells);
    QCOMPARE(Named<QSpinBox>(window, "Attack").value(), 3);
    QCOMPARE(Named<QSpinBox>(window, "Release").value(), 40);
    // and saving it writes it back unchanged.
    const auto again = folder_ / "again.HAC";
    prompts.saveAnswer = QString::fromStdString(again.string());
    ButtonNamed(window, "Save fitting").click();
    QVERIFY(Bytes(again) == Bytes(other));

    // The report: one PDF page.
    WaitForCharts(window);
    const auto report = folder_ / "report.pdf";
    prompts.saveAnswer = QString::fromStdString(report.string());
    ButtonNamed(window, "Save report").click();
    const std::string pdf = Bytes(report);
    QVERIFY(pdf.starts_with("%PDF-"));
    QVERIFY(pdf.find("/Count 1") != std::string::npos);
    QCOMPARE(prompts.errors, QStringList());
  }

  void cancelEndsTheMatchAndLeavesTheWindowUsable() {
    FakeFittingPrompts prompts;
    FittingWindow window(socket_, prompts);
    QVERIFY(window.OpenAudiogram(audiogram_));
    window.FitToRule();
    WaitForCharts(window);
    ButtonNamed(window, "Match to target").click();
    QVERIFY(ButtonNamed(window, "Cancel matching").isEnabled());
    ButtonNamed(window, "Cancel matching").click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.Matching(), LongWaitMs);
    QVERIFY(!ButtonNamed(window, "Cancel matching").isEnabled());
    QVERIFY(ButtonNamed(window, "Match to target").isEnabled());
    QVERIFY(Named<QLabel>(window, "Match result").text().startsWith("Cancelled: "));
    WaitForCharts(window);
    QCOMPARE(prompts.errors, QStringList());
  }

  void badInputShowsAnErrorAndChangesNothing() {
    FakeFittingPrompts prompts;
    FittingWindow window(socket_, prompts);
    QVERIFY(window.OpenAudiogram(audiogram_));
    window.FitToRule();
    const auto audiogram = window.CurrentAudiogram();
    const auto configuration = window.CurrentConfiguration();

    // An audiogram that does not read.
    const auto bad = folder_.Write("bad.csv", "frequency,left,right\n1000,loud,20\n");
    prompts.openAnswer = QString::fromStdString(bad.string());
    ButtonNamed(window, "Open audiogram").click();
    QCOMPARE(prompts.errors.size(), 1);
    QVERIFY(prompts.errors[0].contains("bad.csv:2"));
    QCOMPARE(window.CurrentAudiogram().left.size(), audiogram.left.size());

    // A fitting file that does not read.
    const auto folder = folder_ / "folder.HAC";
    std::filesystem::create_directories(folder);
    prompts.openAnswer = QString::fromStdString(folder.string());
    ButtonNamed(window, "Open fitting").click();
    QCOMPARE(prompts.errors.size(), 2);
    QVERIFY(prompts.errors[1].contains("folder.HAC"));
    QCOMPARE(window.CurrentConfiguration().cells, configuration.cells);

    // Program with no board running.
    ButtonNamed(window, "Program board").click();
    QCOMPARE(prompts.errors.size(), 3);
    QVERIFY2(prompts.errors[2].startsWith("No board is running at " + QString::fromStdString(socket_.string())),
             qPrintable(prompts.errors[2]));

    // An audiogram with an ear not tested is not saved.
    Named<QComboBox>(window, "Edited ear").setCurrentIndex(1);
    auto& view = *window.findChild<AudiogramView*>();
    view.setFocus();
    for (int i = 0; i < 12; ++i) {
      QTest::keyClick(&view, Qt::Key_Delete);
      QTest::keyClick(&view, Qt::Key_Right);
      QTest::keyClick(&view, Qt::Key_Delete);
    }
    for (int i = 0; i < 12; ++i) {
      QTest::keyClick(&view, Qt::Key_Left);
      QTest::keyClick(&view, Qt::Key_Delete);
    }
    QVERIFY(window.CurrentAudiogram().left.empty());
    QVERIFY(!ButtonNamed(window, "Match to target").isEnabled());
    const auto unsaved = folder_ / "unsaved.csv";
    prompts.saveAnswer = QString::fromStdString(unsaved.string());
    ButtonNamed(window, "Save audiogram").click();
    QCOMPARE(prompts.errors.size(), 4);
    QVERIFY(!std::filesystem::exists(unsaved));
  }

  void everyControlIsFoundByItsNameAndReachedByTheKeyboard() {
    FakeFittingPrompts prompts;
    FittingWindow window(socket_, prompts);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.OpenAudiogram(audiogram_));

    QStringList names;
    CollectNames(QAccessible::queryAccessibleInterface(&window), names);
    QStringList expected = {"Audiogram", "Edited ear", "Audiogram values", "Open audiogram", "Save audiogram",
                            "Rule", "Attack", "Release", "Fit to rule", "Match to target", "Matching progress",
                            "Cancel matching", "Match result", "Right ear gain chart", "Left ear gain chart",
                            "Tuned ears", "First band", "Last band", "Open fitting", "Save fitting",
                            "Program board", "Save report", "Status"};
    for (const char* handle : {"soft", "medium", "loud", "overall"}) {
      expected << QString("%1 up 1 dB").arg(handle) << QString("%1 down 1 dB").arg(handle);
    }
    for (const QString& name : expected) QVERIFY2(names.contains(name), qPrintable(name));

    // The audiogram's values read as a table.
    QAccessibleInterface* values = FindNamed(QAccessible::queryAccessibleInterface(&window), "Audiogram values");
    QVERIFY(values != nullptr && values->tableInterface() != nullptr);
    QCOMPARE(values->tableInterface()->cellAt(RowOf(1000), 0)->text(QAccessible::Name), QString("30"));
    QCOMPARE(values->tableInterface()->cellAt(RowOf(1000), 1)->text(QAccessible::Name), QString("35"));

    // Every control is on the Tab chain and has a name.
    QSet<QWidget*> chain;
    QWidget* first = window.findChild<AudiogramView*>();
    for (QWidget* at = first->nextInFocusChain(); at != first; at = at->nextInFocusChain()) chain.insert(at);
    chain.insert(first);
    for (QWidget* control : window.findChildren<QWidget*>()) {
      if (control->focusPolicy() == Qt::NoFocus || !control->isVisible() || control->parent() == nullptr ||
          qobject_cast<QAbstractButton*>(control->parentWidget()) != nullptr) {
        continue;
      }
      if (control->accessibleName().isEmpty() && control->parentWidget()->accessibleName().isEmpty()) {
        QFAIL(qPrintable(QString("a control without a name: ") + control->metaObject()->className()));
      }
      QVERIFY(chain.contains(control));
    }
  }
};

QTEST_MAIN(FittingWindowTest)
#include "fitting_window_test.moc"
