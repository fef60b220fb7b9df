// SPDX-License-Identifier: GPL-3.0-or-later
// The fitting window with a real board server on a private socket, real files
// and the varnholt program: the audiogram by mouse, keyboard and table; fit,
// match and cancel; fine tuning, programming the board, saving and opening;
// the speech maps and the report; bad input; the controls through the
// accessibility tree.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPainter>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "app/ears/ear_style.h"
#include "app/fitting/audiogram_painting.h"
#include "app/fitting/audiogram_table.h"
#include "app/fitting/audiogram_view.h"
#include "app/fitting/fitting_report.h"
#include "app/fitting/fitting_window.h"
#include "app/fitting/gain_chart_view.h"
#include "app/fitting/report_file_name.h"
#include "app/fitting/speech_map_view.h"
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
using varnholt::fitting::HearingMeasure;
using varnholt::fitting_window::AudiogramTable;
using varnholt::fitting_window::AudiogramView;
using varnholt::fitting_window::FakeFittingPrompts;
using varnholt::fitting_window::FittingWindow;
using varnholt::fitting_window::GainChartView;
using varnholt::fitting_window::SpeechMapView;

namespace {

constexpr int LongWaitMs = 120000;

const std::string SlopingLoss =
    "frequency,left,right\n250,20,15\n500,25,20\n1000,35,30\n2000,50,45\n4000,60,55\n8000,65,70\n";
// The same with uncomfortable loudness levels measured, and no response at 8000 Hz up to 90 dB HL.
const std::string SlopingLossWithUcl =
    "frequency,left,right,left_ucl,right_ucl\n250,20,15,,\n500,25,20,95,100\n1000,35,30,100,100\n"
    "2000,50,45,100,105\n4000,60,55,105,110\n8000,65,NR 90,,\n";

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
    // The speech maps show verify's SII of that fitting against that audiogram.
    const auto verified = varnholt::cli::test::RunVarnholt(
        {"verify", matched.string(), "--audiogram", audiogram_.string(), "--format", "json"});
    QCOMPARE(verified.status, 0);
    const QJsonArray ears = QJsonDocument::fromJson(QByteArray::fromStdString(verified.out)).object()["ears"].toArray();
    QCOMPARE(ears.size(), 2);
    for (const auto& ear : ears) {
      const Ear side = ear.toObject()["ear"].toString() == "left" ? Ear::Left : Ear::Right;
      const QJsonArray levels = ear.toObject()["levels"].toArray();
      const auto& shown = window.SpeechMapFigures().Of(side).levels;
      QCOMPARE(static_cast<std::size_t>(levels.size()), shown.size());
      for (std::size_t i = 0; i < shown.size(); ++i) {
        const QJsonObject level = levels[static_cast<qsizetype>(i)].toObject();
        QCOMPARE(shown[i].speechDbSpl, level["speech_db_spl"].toDouble());
        QVERIFY(std::abs(shown[i].sii.unaided - level["sii_unaided"].toDouble()) < 1e-9);
        QVERIFY(std::abs(shown[i].sii.aided - level["sii_aided"].toDouble()) < 1e-9);
      }
    }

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

    // The report: the fitting's page and the speech maps' page.
    WaitForCharts(window);
    const auto report = folder_ / "report.pdf";
    prompts.saveAnswer = QString::fromStdString(report.string());
    ButtonNamed(window, "Save report").click();
    const std::string pdf = Bytes(report);
    QVERIFY(pdf.starts_with("%PDF-"));
    QVERIFY(pdf.find("/Count 2") != std::string::npos);
    QCOMPARE(prompts.errors, QStringList());
  }

  void eachEarsToggleShowsItsSpeechMapAndTheReportPaintsBoth() {
    FakeFittingPrompts prompts;
    FittingWindow window(socket_, prompts);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.OpenAudiogram(folder_.Write("ucl.csv", SlopingLossWithUcl)));
    window.FitToRule();
    WaitForCharts(window);
    auto& rightChart = Named<GainChartView>(window, "Right ear gain chart");
    auto& rightMap = Named<SpeechMapView>(window, "Right ear speech map");
    auto& leftMap = Named<SpeechMapView>(window, "Left ear speech map");
    QVERIFY(rightChart.isVisible() && !rightMap.isVisible());

    // The right ear's toggle, from the keyboard, shows its map and leaves the left ear's chart.
    auto& toggle = Named<QCheckBox>(window, "Show right ear speech map");
    toggle.setFocus();
    QTest::keyClick(&toggle, Qt::Key_Space);
    QVERIFY(rightMap.isVisible() && !rightChart.isVisible());
    QVERIFY(Named<GainChartView>(window, "Left ear gain chart").isVisible() && !leftMap.isVisible());
    QCOMPARE(rightMap.Map().levels.size(), std::size_t{3});
    QCOMPARE(rightMap.Map().ucl.size(), std::size_t{4});
    QVERIFY(rightMap.Map().thresholds.back().noResponse);
    QVERIFY2(rightMap.accessibleDescription().startsWith("55 dB SPL: SII "), qPrintable(rightMap.accessibleDescription()));
    for (const auto& level : rightMap.Map().levels) QVERIFY(level.sii.aided > level.sii.unaided);
    if (const char* shot = std::getenv("VARNHOLT_SPEECH_MAP_SCREENSHOT")) QVERIFY(rightMap.grab().save(shot));
    QTest::keyClick(&toggle, Qt::Key_Space);
    QVERIFY(rightChart.isVisible() && !rightMap.isVisible());

    // The report's second page: each ear's map in its colour, the right above the left.
    varnholt::fitting_window::FittingReport report;
    report.speechMaps = window.SpeechMapFigures();
    QImage page(794, 1123, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
      QPainter painter(&page);
      varnholt::fitting_window::PaintSpeechMapPage(painter, page.rect(), report);
    }
    if (const char* shot = std::getenv("VARNHOLT_SPEECH_MAP_PAGE")) QVERIFY(page.save(shot));
    const auto pixels = [&](QColor colour, int top, int bottom) {
      int count = 0;
      for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < page.width(); ++x) count += page.pixelColor(x, y) == colour;
      }
      return count;
    };
    const QColor red = varnholt::ui::EarColour(Ear::Right), blue = varnholt::ui::EarColour(Ear::Left);
    QVERIFY(pixels(red, 0, page.height() / 2) > 500 && pixels(red, page.height() / 2, page.height()) == 0);
    QVERIFY(pixels(blue, page.height() / 2, page.height()) > 500 && pixels(blue, 0, page.height() / 2) == 0);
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

    // Once the targets or the fitting change, the match's figures no longer hold and go.
    auto& result = Named<QLabel>(window, "Match result");
    auto& view = *window.findChild<AudiogramView*>();
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"a threshold moved", [&] { QTest::mouseClick(&view, Qt::LeftButton, {}, view.PlaceOf(1000, 70).toPoint()); }},
        {"the rule changed", [&] { Named<QComboBox>(window, "Rule").setCurrentIndex(1); }},
        {"the attack changed", [&] { Named<QSpinBox>(window, "Attack").setValue(7); }},
        {"fitted afresh", [&] { ButtonNamed(window, "Fit to rule").click(); }},
        {"fine tuned", [&] { ButtonNamed(window, "overall up 1 dB").click(); }}};
    for (const auto& [what, edit] : edits) {
      result.setText("RMS difference from the targets, before → after: right 55 dB SPL 3.00 → 1.00");
      edit();
      QVERIFY2(result.text().isEmpty(), what);
    }
    WaitForCharts(window);
  }

  // One drawing for the window and the report: an octave as wide as 20 dB is
  // tall whatever the room, and a left cross at a right circle's threshold
  // drawn over the circle, inside it.
  void theAudiogramKeepsItsAspectAndShowsCoincidingSymbols() {
    for (const QRectF bounds : {QRectF(0, 0, 900, 300), QRectF(10, 20, 300, 900), QRectF(0, 0, 500, 500)}) {
      const auto frame = varnholt::fitting_window::AudiogramFrame(bounds, QFont());
      const double octave = frame.XOf(2000) - frame.XOf(1000), twentyDb = frame.YOf(40) - frame.YOf(20);
      QVERIFY2(std::abs(octave - twentyDb) < 0.01, qPrintable(QString("%1 vs %2").arg(octave).arg(twentyDb)));
      QVERIFY(bounds.contains(frame.Area()));
    }
    AudiogramView view;
    view.resize(700, 400);
    QCOMPARE(view.PlaceOf(2000, 0).x() - view.PlaceOf(1000, 0).x(), view.PlaceOf(1000, 20).y() - view.PlaceOf(1000, 0).y());

    QImage image(600, 600, QImage::Format_RGB32);
    varnholt::fitting::Audiogram audiogram;
    audiogram.right = {{.frequencyHz = 1000, .thresholdDbHl = 40}};
    audiogram.left = {{.frequencyHz = 1000, .thresholdDbHl = 40}};
    {
      QPainter painter(&image);
      varnholt::fitting_window::PaintAudiogram(painter, image.rect(), audiogram);
    }
    const QPointF at = varnholt::fitting_window::AudiogramFrame(image.rect(), QFont()).At(1000, 40);
    const auto colourNear = [&](QPointF point, const QColor& colour) {
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          const QColor seen = image.pixelColor(point.toPoint() + QPoint(dx, dy));
          if (std::abs(seen.red() - colour.red()) + std::abs(seen.blue() - colour.blue()) < 60) return true;
        }
      }
      return false;
    };
    QVERIFY2(colourNear(at, varnholt::ui::LeftEarColour), "the cross is hidden");
    QVERIFY2(colourNear(at + QPointF(6, 0), varnholt::ui::RightEarColour), "the circle is hidden");
  }

  // A fitting's attack and release are read as programming reads them: what
  // the spin boxes show is what the board gets, and times they cannot show
  // refuse the file with the time named.
  void openedTimesAreTheTimesProgrammed() {
    auto server = StartServer();
    FakeFittingPrompts prompts;
    FittingWindow window(socket_, prompts);
    QVERIFY(window.OpenAudiogram(audiogram_));
    window.FitToRule();
    const auto file = folder_ / "times.HAC";
    const auto open = [&](const char* attack, const char* release) {
      varnholt::Configuration configuration = window.CurrentConfiguration();
      configuration.attack = attack;
      configuration.release = release;
      varnholt::SaveConfigurationFile(file, configuration);
      return window.OpenConfiguration(file);
    };

    const struct {
      const char *attack, *release, *refused;
    } refused[] = {{"-5", "99999999999", "The attack time \"-5\""},
                   {"12", "99999999999", "The release time \"99999999999\""},
                   {"2001", "5", "The attack time \"2001\""}};
    const auto before = window.CurrentConfiguration();
    for (const auto& c : refused) {
      QVERIFY(!open(c.attack, c.release));
      QVERIFY2(prompts.errors.back().startsWith(c.refused), qPrintable(prompts.errors.back()));
      QVERIFY(prompts.errors.back().contains("0 to 2000"));
      QCOMPARE(window.CurrentConfiguration().attack, before.attack);
      QCOMPARE(Named<QSpinBox>(window, "Attack").value(), std::stoi(before.attack));
    }

    QVERIFY(open(" 12x", "$7D0"));
    QCOMPARE(Named<QSpinBox>(window, "Attack").value(), 12);
    QCOMPARE(Named<QSpinBox>(window, "Release").value(), 2000);
    const auto errors = prompts.errors.size();
    ButtonNamed(window, "Program board").click();
    QCOMPARE(prompts.errors.size(), errors);
    const auto times = varnholt::cli::test::RunVarnholt({"read", "attack-release", "--format", "csv"});
    QCOMPARE(times.status, 0);
    QCOMPARE(QString::fromStdString(times.out), QStringLiteral("attack,release\n12,2000\n"));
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

    // With one ear cleared the other is still fitted; with both cleared there
    // is nothing to fit, and an audiogram without thresholds is not saved.
    auto& view = *window.findChild<AudiogramView*>();
    for (const int ear : {1, 0}) {
      Named<QComboBox>(window, "Edited ear").setCurrentIndex(ear);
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
      QCOMPARE(ButtonNamed(window, "Match to target").isEnabled(), ear == 1);
    }
    const auto unsaved = folder_ / "unsaved.csv";
    prompts.saveAnswer = QString::fromStdString(unsaved.string());
    ButtonNamed(window, "Save audiogram").click();
    QCOMPARE(prompts.errors.size(), 4);
    QVERIFY(!std::filesystem::exists(unsaved));
  }

  // One ear tested, with bone conduction, UCLs and no responses: the table
  // and the picture show them, the other ear is left unaided and the status
  // says so, the match names the targets beyond the board, the report is saved.
  void aOneEarAudiogramWithUclBoneAndNoResponseIsShownFittedAndReported() {
    FakeFittingPrompts prompts;
    FittingWindow window(socket_, prompts);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto file = folder_.Write("one-ear.csv",
                                    "frequency,right,right_bc,right_ucl\n250,20,,100\n500,30,25,100\n"
                                    "1000,40,35,105\n2000,55,NR 70,105\n4000,NR,,\n");
    QVERIFY(window.OpenAudiogram(file));
    auto& table = *window.findChild<AudiogramTable*>();
    const auto cell = [&](double hz, Ear ear, HearingMeasure measure) {
      return table.item(RowOf(hz), AudiogramTable::ColumnOf(ear, measure))->text();
    };
    QCOMPARE(cell(4000, Ear::Right, HearingMeasure::Air), QString("NR"));
    QCOMPARE(cell(2000, Ear::Right, HearingMeasure::Bone), QString("NR 70"));
    QCOMPARE(cell(1000, Ear::Right, HearingMeasure::Ucl), QString("105"));
    QCOMPARE(cell(1000, Ear::Left, HearingMeasure::Air), QString());

    // "NR" typed into the left bone column is a no response up to the top.
    table.setCurrentCell(RowOf(500), AudiogramTable::ColumnOf(Ear::Left, HearingMeasure::Bone),
                         QItemSelectionModel::ClearAndSelect);
    table.editItem(table.currentItem());
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor != nullptr);
    QTest::keyClicks(editor, "nr");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(cell(500, Ear::Left, HearingMeasure::Bone), QString("NR"));
    QVERIFY(window.CurrentAudiogram().leftBone.at(0).noResponse);

    window.FitToRule();
    QVERIFY2(Named<QLabel>(window, "Status").text().contains("the left ear has no thresholds and is left unaided"),
             qPrintable(Named<QLabel>(window, "Status").text()));
    for (int band = 1; band <= varnholt::BandCount; ++band) QCOMPARE(LowGain(window.CurrentConfiguration(), Ear::Left, band), 0);
    WaitForCharts(window);
    ButtonNamed(window, "Match to target").click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.Matching(), LongWaitMs);
    WaitForCharts(window);
    const QString status = Named<QLabel>(window, "Status").text();
    QVERIFY2(status.startsWith("Not all FIG6 targets are within the board: right ear: ") &&
                 status.contains("above the 40 dB gain ceiling"),
             qPrintable(status));
    if (const char* shot = std::getenv("VARNHOLT_FITTING_SCREENSHOT")) {
      QVERIFY(window.grab().save(QString(shot).replace(".png", "-one-ear.png")));
    }
    const auto report = folder_ / "one-ear.pdf";
    prompts.saveAnswer = QString::fromStdString(report.string());
    ButtonNamed(window, "Save report").click();
    QVERIFY(Bytes(report).starts_with("%PDF-"));
    QCOMPARE(prompts.errors, QStringList());
  }

  // The report is a record of the session: who, by whom, when, from which
  // file and onto which board, each said as it still holds.
  void theReportRecordsSubjectOperatorDateFileAndBoard() {
    auto server = StartServer();
    FakeFittingPrompts prompts;
    FittingWindow window(socket_, prompts);
    QVERIFY(window.OpenAudiogram(audiogram_));
    window.FitToRule();
    QVERIFY(!window.Report().fittingFile && !window.Report().board);

    QTest::keyClicks(&Named<QLineEdit>(window, "Subject ID"), " S 17/b ");
    QTest::keyClicks(&Named<QLineEdit>(window, "Operator"), "J. Doe");
    Named<QDateEdit>(window, "Date of test").setDate(QDate(2026, 12, 18));
    const auto saved = folder_ / "record.HAC";
    prompts.saveAnswer = QString::fromStdString(saved.string());
    ButtonNamed(window, "Save fitting").click();
    ButtonNamed(window, "Program board").click();
    QCOMPARE(prompts.errors, QStringList());

    auto report = window.Report();
    QCOMPARE(report.subjectId, QString("S 17/b"));
    QCOMPARE(report.operatorName, QString("J. Doe"));
    QCOMPARE(report.date, QDate(2026, 12, 18));
    QVERIFY(report.fittingFile && report.fittingFile->path == saved && !report.fittingFile->changedSince);
    QVERIFY(report.board && report.board->socket == socket_ && report.board->thisFitting);
    QCOMPARE(std::filesystem::path(report.board->programFile).filename(),
             std::filesystem::path(VARNHOLT_PROGRAM_FILE).filename());

    // Tuned afterwards: neither the file nor the board holds this fitting any more.
    ButtonNamed(window, "overall up 1 dB").click();
    report = window.Report();
    QVERIFY(report.fittingFile->changedSince && !report.board->thisFitting);

    WaitForCharts(window);
    const auto pdf = folder_ / "record.pdf";
    prompts.saveAnswer = QString::fromStdString(pdf.string());
    ButtonNamed(window, "Save report").click();
    QCOMPARE(prompts.proposed, QString("S_17_b_2026-12-18.pdf"));
    QVERIFY(Bytes(pdf).starts_with("%PDF-"));
    QCOMPARE(prompts.errors, QStringList());
  }

  void theReportsProposedNameIsSafeForAFileName_data() {
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "AB-12" << "AB-12_2026-12-18.pdf";
    QTest::newRow("path and blanks") << " ../etc/pass wd " << "etc_pass_wd_2026-12-18.pdf";
    QTest::newRow("letters of any script") << "Zoë Ørsted" << "Zoë_Ørsted_2026-12-18.pdf";
    QTest::newRow("not an option") << "-rf *" << "rf_2026-12-18.pdf";
    QTest::newRow("nothing left") << " /.. " << "fitting-report_2026-12-18.pdf";
    QTest::newRow("long") << QString(100, 'a') << QString(64, 'a') + "_2026-12-18.pdf";
  }

  void theReportsProposedNameIsSafeForAFileName() {
    QFETCH(QString, subject);
    QFETCH(QString, name);
    QCOMPARE(varnholt::fitting_window::ReportFileName(subject, QDate(2026, 12, 18)), name);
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
                            "Show right ear speech map", "Show left ear speech map",
                            "Tuned ears", "First band", "Last band", "Open fitting", "Save fitting",
                            "Program board", "Save report", "Subject ID", "Operator", "Date of test", "Status"};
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
